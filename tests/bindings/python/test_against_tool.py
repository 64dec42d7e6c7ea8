# trimora.clean() against `trimora clean` on the same page: the same pixels, bit for bit,
# and the same report entry, whatever the kind of page and the options.
import numpy as np
import pytest
from PIL import Image

import trimora
from conftest import SOURCE_DIR, TESTDATA_DIR, draw_page, run_tool

SAMPLE = SOURCE_DIR / "samples/scan-a4-300dpi.bmp"

# (name, how the module gets the page, options in Python, the same options for the tool)
CASES = [
    ("colour", "array", {}, []),
    ("colour", "array", {"keep_color": True}, ["--keep-color"]),
    ("colour", "pillow", {"max_band": 10, "threshold": "nearest"},
     ["--max-band", "10", "--threshold", "nearest"]),
    ("grey", "array", {"threshold": 140}, ["--threshold", "140"]),
    ("grey", "array", {"keep_color": True, "peel_only": True}, ["--keep-color", "--peel-only"]),
    ("sample", "pillow", {}, []),
    ("sample", "pillow", {"peel_only": True}, ["--peel-only"]),
    ("w91frag.jpg", "pillow", {}, []),
    ("brothers.150.jpg", "pillow", {"keep_color": True}, ["--keep-color"]),
]  # fmt: skip


def page_for(name, folder):
    """The page as the module gets it (a Pillow image) and a lossless file of the same
    pixels and resolution for the tool."""
    if name == "colour":
        image = Image.fromarray(draw_page())
        image.info["dpi"] = (200, 200)
    elif name == "grey":
        image = Image.fromarray(draw_page(seed=2)).convert("L")
    elif name == "sample":
        image = Image.open(SAMPLE)
    else:
        scan = TESTDATA_DIR / "scans-leptonica" / name
        if not scan.exists():
            pytest.skip(f"{scan} is not there")
        image = Image.open(scan)
        image.load()
    source = folder / "page.png"
    dpi = image.info.get("dpi")
    image.save(source, **({"dpi": dpi} if dpi else {}))
    with Image.open(source) as saved:  # the resolution as the file holds it
        saved.load()
        return saved.copy(), source


@pytest.mark.parametrize("name, given, options, tool_options", CASES,
                         ids=[f"{c[0]}-{c[1]}-{'-'.join(c[3]) or 'default'}" for c in CASES])  # fmt: skip
def test_same_page_and_report_as_the_tool(tmp_path, trimora_program, name, given, options,
                                          tool_options):  # fmt: skip
    image, source = page_for(name, tmp_path)
    if given == "array":
        dpi = image.info.get("dpi")
        cleaned = trimora.clean(np.asarray(image), dpi=dpi, **options)
    else:
        cleaned = trimora.clean(image, **options)
    expected, entry = run_tool(trimora_program, source, tmp_path, *tool_options)

    assert cleaned.image.dtype == expected.dtype
    assert cleaned.image.shape == expected.shape
    differ = np.argwhere(cleaned.image != expected)
    assert differ.size == 0, f"{len(differ)} pixels differ, the first at {differ[:1].tolist()}"

    report = dict(cleaned.report)
    assert isinstance(report.pop("seconds"), float)
    entry.pop("seconds")
    assert report == entry


def test_removed_is_what_a_one_bit_page_lost():
    with Image.open(SAMPLE) as image:
        page = np.asarray(image)  # True for white
    cleaned = trimora.clean(page)
    lost = ~page & cleaned.image  # dark before, white after
    assert cleaned.removed.dtype == np.bool_
    assert np.array_equal(cleaned.removed, lost)
    assert cleaned.removed.sum() == cleaned.report["pixels_cleared"] > 0
    # Nothing becomes dark.
    assert not np.any(page & ~cleaned.image)


@pytest.mark.parametrize("fill", ["paper", "white"])
def test_colour_kept_page_changes_only_where_removed(fill):
    page = draw_page()
    cleaned = trimora.clean(page, keep_color=True, fill=fill)
    assert cleaned.image.shape == page.shape and cleaned.image.dtype == np.uint8
    kept = ~cleaned.removed
    assert np.array_equal(cleaned.image[kept], page[kept])
    # The bands went (their middles lie in the region), the text stayed.
    assert cleaned.removed[600, :60].all() and cleaned.removed[20, 200:700].all()
    assert not cleaned.removed[150:1000, 120:800].any()
    # What was painted is light: paper or white, never the band's dark.
    assert cleaned.image[cleaned.removed].min() > 150


def test_the_input_is_never_changed():
    page = draw_page()
    before = page.copy()
    page.flags.writeable = False  # a read-only array is a page like any other
    trimora.clean(page, keep_color=True)
    assert np.array_equal(page, before)


def test_pillow_modes_give_the_pages_of_their_arrays():
    page = draw_page()
    rgb = Image.fromarray(page)
    same = [
        (rgb, page),
        (rgb.convert("L"), np.asarray(rgb.convert("L"))),
        (rgb.convert("1"), np.asarray(rgb.convert("1"))),
        (rgb.convert("RGBA"), page),  # opaque alpha changes nothing
        (rgb.convert("P", palette=Image.ADAPTIVE), np.asarray(rgb.convert("P", palette=Image.ADAPTIVE).convert("RGB"))),
        (rgb.convert("CMYK"), np.asarray(rgb.convert("CMYK").convert("RGB"))),
        (Image.fromarray(np.asarray(rgb.convert("L")).astype(np.uint16) * 257), np.asarray(rgb.convert("L"))),
    ]  # fmt: skip
    for image, array in same:
        from_pillow = trimora.clean(image)
        from_array = trimora.clean(array)
        assert np.array_equal(from_pillow.image, from_array.image), image.mode


def test_transparency_is_laid_on_white():
    page = draw_page()
    rgba = np.dstack([page, np.full(page.shape[:2], 255, np.uint8)])
    rgba[300:400, 300:400, 3] = 0  # a hole in the middle of the page
    flattened = page.copy()
    flattened[300:400, 300:400] = 255
    assert np.array_equal(trimora.clean(rgba, keep_color=True).image,
                          trimora.clean(flattened, keep_color=True).image)  # fmt: skip


def test_dpi_is_the_pages_resolution():
    page = draw_page()
    assert trimora.clean(page).report["dpi"] is None
    assert trimora.clean(page, dpi=300).report["dpi"] == {"x": 300.0, "y": 300.0}
    assert trimora.clean(page, dpi=(200, 100)).report["dpi"] == {"x": 200.0, "y": 100.0}
    image = Image.fromarray(page)
    image.info["dpi"] = (150, 150)
    assert trimora.clean(image).report["dpi"] == {"x": 150.0, "y": 150.0}
    assert trimora.clean(image, dpi=400).report["dpi"] == {"x": 400.0, "y": 400.0}


def test_module_says_what_it_is():
    assert trimora.__version__.count(".") == 2
    assert "numpy" in trimora.clean.__doc__ and "GIL" in trimora.clean.__doc__
    cleaned = trimora.clean(draw_page(300, 200))
    assert repr(cleaned).startswith("<trimora.CleanedPage 1-bit 200×300")
