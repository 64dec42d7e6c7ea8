# The OCRmyPDF plugin with the real ocrmypdf and tesseract, on a small scanned PDF made with
# img2pdf from a drawn colour page: dark bands with light words in them, and dark text on
# the page. No `trimora` program is on PATH: the plugin cleans in-process through the
# module. The text layer holds the page's words and none from the bands, each word's box
# lies on its ink; with --force-ocr the page image in the output has white bands, its own
# colours and its pixel size; bad options, a missing module and a page that cannot be
# cleaned stop with their messages.
import importlib.util
import os
import shutil
import subprocess
from pathlib import Path
from types import SimpleNamespace

import pytest
from PIL import Image, ImageDraw, ImageFilter, ImageFont

PLUGIN = Path(os.environ.get("TRIMORA_PLUGIN", Path(__file__).parents[2] /
                             "integrations/ocrmypdf/trimora_ocrmypdf.py"))  # fmt: skip
WIDTH, HEIGHT, DPI = 1400, 1000, 200
BANDS = {"left": (0, 0, 110, HEIGHT), "right": (WIDTH - 90, 0, WIDTH, HEIGHT),
         "top": (0, 0, WIDTH, 70)}  # fmt: skip
BAND_WORDS = ["ZEBRA", "QUOKKA", "WALRUS"]
LINES = ["The harbour lighthouse keeper", "wrote letters every evening",
         "about ships and weather"]  # fmt: skip
PAPER = (242, 236, 220)
FONTS = "/usr/share/fonts/truetype/dejavu/"


def draw_page(path):
    """Draws the page as a JPEG scan; gives each page word's ink box in pixels."""
    page = Image.new("RGB", (WIDTH, HEIGHT), PAPER)
    draw = ImageDraw.Draw(page)
    for box in BANDS.values():
        draw.rectangle(box, fill=(30, 26, 24))
    small = ImageFont.truetype(FONTS + "DejaVuSans-Bold.ttf", 36)
    draw.text((200, 14), " ".join(BAND_WORDS), font=small, fill=(225, 225, 225))
    font = ImageFont.truetype(FONTS + "DejaVuSerif.ttf", 44)
    ink = {}
    for row, line in enumerate(LINES):
        x, y = 220, 260 + 150 * row
        for word in line.split():
            ink[word] = draw.textbbox((x, y), word, font=font)
            draw.text((x, y), word, font=font, fill=(35, 30, 60))
            x += draw.textlength(word + " ", font=font)
    page.filter(ImageFilter.GaussianBlur(0.8)).save(path, quality=90, dpi=(DPI, DPI))
    return ink


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def path_without_trimora():
    """PATH less every folder that holds a `trimora` program."""
    folders = [f for f in os.environ["PATH"].split(os.pathsep)
               if f and not os.access(os.path.join(f, "trimora"), os.X_OK)]  # fmt: skip
    return os.pathsep.join(folders)


def ocrmypdf(*options, source, target, with_module=True):
    environment = dict(os.environ, PATH=path_without_trimora(), PYTHONDONTWRITEBYTECODE="1")
    if not with_module:
        environment.pop("PYTHONPATH", None)
    assert shutil.which("trimora", path=environment["PATH"]) is None
    return run(["ocrmypdf", "-q", "--jobs", "1", "--plugin", str(PLUGIN), *options,
                str(source), str(target)], env=environment)  # fmt: skip


@pytest.fixture(scope="module")
def scan(tmp_path_factory):
    work = tmp_path_factory.mktemp("ocrmypdf")
    ink = draw_page(work / "page.jpg")
    made = run(["img2pdf", str(work / "page.jpg"), "-o", str(work / "page.pdf")])
    assert made.returncode == 0, made.stderr
    return SimpleNamespace(work=work, pdf=work / "page.pdf", ink=ink)


def test_text_layer_has_the_page_and_not_the_bands(scan):
    output = scan.work / "ocr.pdf"
    result = ocrmypdf(source=scan.pdf, target=output)
    assert result.returncode == 0, result.stderr
    text = run(["pdftotext", str(output), "-"]).stdout
    for word in BAND_WORDS:
        assert word not in text.upper()
    for line in LINES:
        assert line in " ".join(text.split())

    # Each word's box in the text layer lines up with its ink: its left edge, top and
    # bottom cover the ink's (within a point's rounding) and it lies on the ink. Its right
    # edge is where pdftotext puts it for the invisible font, short of the ink by a few
    # points with or without the plugin, so it is held only to the ink's span.
    boxes = run(["pdftotext", "-bbox", str(output), "-"]).stdout
    points = 72.0 / DPI
    for word in ["harbour", "lighthouse", "evening", "weather"]:
        marker = f">{word}</word>"
        line = next(li for li in boxes.splitlines() if li.strip().endswith(marker))
        box = [float(line.split(f'{key}="')[1].split('"')[0])
               for key in ("xMin", "yMin", "xMax", "yMax")]  # fmt: skip
        left, top, right, bottom = (v * points for v in scan.ink[word])
        assert box[0] == pytest.approx(left, abs=1.5), word
        assert box[1] <= top + 1.5, word
        assert box[3] >= bottom - 1.5, word
        assert box[2] <= right + 1.5, word
        assert box[2] - box[0] > 0.7 * (right - left), word


def test_forced_page_image_has_white_bands_and_its_colours(scan):
    output = scan.work / "forced.pdf"
    result = ocrmypdf("--force-ocr", source=scan.pdf, target=output)
    assert result.returncode == 0, result.stderr
    listing = run(["pdfimages", "-list", str(output)]).stdout.splitlines()[2].split()
    assert listing[3:5] == [str(WIDTH), str(HEIGHT)]
    assert listing[12:14] == [str(DPI), str(DPI)]

    rendered = run(["pdftoppm", "-r", "50", "-png", "-singlefile", str(output),
                    str(scan.work / "forced")])  # fmt: skip
    assert rendered.returncode == 0, rendered.stderr
    with Image.open(scan.work / "forced.png") as image:
        page = image.convert("RGB")
    scale = 50 / DPI
    for name, (x0, y0, x1, y1) in BANDS.items():
        band = page.crop((int(x0 * scale), int(y0 * scale), int(x1 * scale),
                          int(y1 * scale))).convert("L")  # fmt: skip
        assert min(band.getdata()) >= 235, name
    # Paper keeps its tint: the page was not reduced to black and white.
    red, green, blue = page.getpixel((int(WIDTH * scale * 0.6), int(HEIGHT * scale * 0.9)))
    assert red - blue > 12


@pytest.mark.parametrize("option, value", [("--trimora-max-band", "70"),
                                           ("--trimora-threshold", "bright")])  # fmt: skip
def test_bad_options_stop_with_a_message(scan, option, value):
    result = ocrmypdf(option, value, source=scan.pdf, target=scan.work / "never.pdf")
    assert result.returncode != 0
    assert option in result.stderr
    assert not (scan.work / "never.pdf").exists()


def test_without_the_module_it_stops_before_it_starts(scan):
    probe = run(["/usr/bin/python3", "-c", "import trimora"],
                env={k: v for k, v in os.environ.items() if k != "PYTHONPATH"})  # fmt: skip
    if probe.returncode == 0:
        pytest.skip("a trimora module is installed for python3")
    result = ocrmypdf(source=scan.pdf, target=scan.work / "never.pdf", with_module=False)
    assert result.returncode != 0
    assert "needs the trimora Python module" in result.stderr
    assert not (scan.work / "never.pdf").exists()


def test_a_page_trimora_cannot_clean_fails_with_its_message():
    loader_spec = importlib.util.spec_from_file_location("trimora_ocrmypdf", PLUGIN)
    plugin = importlib.util.module_from_spec(loader_spec)
    loader_spec.loader.exec_module(plugin)  # the plugin as OCRmyPDF loads it
    options = SimpleNamespace(trimora_max_band="25", trimora_threshold="adaptive")
    with pytest.raises(plugin.TrimoraPageError) as raised:
        plugin.clean_page(options, Image.new("L", (0, 0)), True, 3)
    assert "page 3" in str(raised.value)
    assert "width and height must be greater than zero" in str(raised.value)
