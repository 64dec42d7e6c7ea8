#!/usr/bin/python3
# The OCRmyPDF plugin with the real ocrmypdf and tesseract, on a small scanned PDF made with
# img2pdf from a drawn colour page: dark bands with light words in them, and dark text on
# the page. The text layer holds the page's words and none from the bands, each word's box
# lies on its ink; with --force-ocr the page image in the output has white bands, its own
# colours and its pixel size; bad options and a failing trimora stop with their messages.
#
#     ocrmypdf_plugin_test.py TRIMORA PLUGIN
import argparse
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

# The plugin is loaded from the source tree: no compiled copies are left there.
sys.dont_write_bytecode = True

WIDTH, HEIGHT, DPI = 1400, 1000, 200
BANDS = {"left": (0, 0, 110, HEIGHT), "right": (WIDTH - 90, 0, WIDTH, HEIGHT),
         "top": (0, 0, WIDTH, 70)}  # fmt: skip
BAND_WORDS = ["ZEBRA", "QUOKKA", "WALRUS"]
LINES = ["The harbour lighthouse keeper", "wrote letters every evening",
         "about ships and weather"]  # fmt: skip
PAPER = (242, 236, 220)
FONTS = "/usr/share/fonts/truetype/dejavu/"

arguments = None  # TRIMORA and PLUGIN, set in main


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


def ocrmypdf(*options, source, target):
    environment = dict(os.environ)
    environment["PATH"] = str(Path(arguments.trimora).parent) + os.pathsep + environment["PATH"]
    environment["PYTHONDONTWRITEBYTECODE"] = "1"
    return run(["ocrmypdf", "-q", "--jobs", "1", "--plugin", arguments.plugin, *options,
                str(source), str(target)], env=environment)  # fmt: skip


class OcrmypdfPlugin(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="trimora-ocrmypdf-")
        cls.work = Path(cls.folder.name)
        cls.ink = draw_page(cls.work / "page.jpg")
        made = run(["img2pdf", str(cls.work / "page.jpg"), "-o", str(cls.work / "page.pdf")])
        assert made.returncode == 0, made.stderr

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_text_layer_has_the_page_and_not_the_bands(self):
        output = self.work / "ocr.pdf"
        result = ocrmypdf(source=self.work / "page.pdf", target=output)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = run(["pdftotext", str(output), "-"]).stdout
        for word in BAND_WORDS:
            self.assertNotIn(word, text.upper())
        for line in LINES:
            self.assertIn(line, " ".join(text.split()))

        # Each word's box in the text layer lines up with its ink: its left edge, top and
        # bottom cover the ink's (within a point's rounding) and it lies on the ink. Its
        # right edge is where pdftotext puts it for the invisible font, short of the ink by
        # a few points with or without the plugin, so it is held only to the ink's span.
        boxes = run(["pdftotext", "-bbox", str(output), "-"]).stdout
        points = 72.0 / DPI
        for word in ["harbour", "lighthouse", "evening", "weather"]:
            with self.subTest(word=word):
                marker = f">{word}</word>"
                line = next(li for li in boxes.splitlines() if li.strip().endswith(marker))
                box = [float(line.split(f'{key}="')[1].split('"')[0])
                       for key in ("xMin", "yMin", "xMax", "yMax")]  # fmt: skip
                left, top, right, bottom = (v * points for v in self.ink[word])
                self.assertAlmostEqual(box[0], left, delta=1.5)
                self.assertLessEqual(box[1], top + 1.5)
                self.assertGreaterEqual(box[3], bottom - 1.5)
                self.assertLessEqual(box[2], right + 1.5)
                self.assertGreater(box[2] - box[0], 0.7 * (right - left))

    def test_forced_page_image_has_white_bands_and_its_colours(self):
        output = self.work / "forced.pdf"
        result = ocrmypdf("--force-ocr", source=self.work / "page.pdf", target=output)
        self.assertEqual(result.returncode, 0, result.stderr)
        listing = run(["pdfimages", "-list", str(output)]).stdout.splitlines()[2].split()
        self.assertEqual(listing[3:5], [str(WIDTH), str(HEIGHT)])
        self.assertEqual(listing[12:14], [str(DPI), str(DPI)])

        rendered = run(["pdftoppm", "-r", "50", "-png", "-singlefile", str(output),
                        str(self.work / "forced")])  # fmt: skip
        self.assertEqual(rendered.returncode, 0, rendered.stderr)
        with Image.open(self.work / "forced.png") as image:
            page = image.convert("RGB")
        scale = 50 / DPI
        for name, (x0, y0, x1, y1) in BANDS.items():
            with self.subTest(band=name):
                band = page.crop((int(x0 * scale), int(y0 * scale), int(x1 * scale),
                                  int(y1 * scale))).convert("L")  # fmt: skip
                self.assertGreaterEqual(min(band.getdata()), 235)
        # Paper keeps its tint: the page was not reduced to black and white.
        red, green, blue = page.getpixel((int(WIDTH * scale * 0.6), int(HEIGHT * scale * 0.9)))
        self.assertGreater(red - blue, 12)

    def test_bad_options_stop_with_a_message(self):
        for option, value in [("--trimora-max-band", "70"), ("--trimora-threshold", "bright")]:
            with self.subTest(option=option):
                result = ocrmypdf(option, value, source=self.work / "page.pdf",
                                  target=self.work / "never.pdf")  # fmt: skip
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(option, result.stderr)
                self.assertFalse((self.work / "never.pdf").exists())

    def test_a_page_trimora_cannot_clean_fails_with_its_message(self):
        sys.path.insert(0, str(Path(arguments.plugin).parent))
        import trimora_ocrmypdf  # the plugin as OCRmyPDF loads it

        broken = self.work / "broken.png"
        broken.write_bytes(b"\x89PNG\r\n\x1a\n not really a picture")
        options = argparse.Namespace(trimora_program=arguments.trimora, trimora_max_band="25",
                                     trimora_threshold="adaptive")  # fmt: skip
        with self.assertRaises(Exception) as raised:
            trimora_ocrmypdf.clean_page(options, broken, "png", True, 3)
        self.assertIn("page 3", str(raised.exception))
        self.assertIn("broken.png", str(raised.exception))


def main():
    global arguments
    parser = argparse.ArgumentParser()
    parser.add_argument("trimora")
    parser.add_argument("plugin")
    arguments, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
