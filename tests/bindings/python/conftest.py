# Shared fixtures of the Python module's tests: the module as built, the batch tool beside
# it, and drawn pages with bands. CTest passes the build's paths in the environment.
import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest
from PIL import Image, ImageDraw, ImageFont

SOURCE_DIR = Path(os.environ.get("TRIMORA_SOURCE_DIR", Path(__file__).parents[3]))
TESTDATA_DIR = Path(os.environ.get("TRIMORA_TESTDATA_DIR", SOURCE_DIR.parent / "shared/testdata"))
FONTS = Path("/usr/share/fonts/truetype/dejavu")


@pytest.fixture(scope="session")
def trimora_program():
    program = os.environ.get("TRIMORA_PROGRAM")
    if not program:
        pytest.skip("TRIMORA_PROGRAM (the batch tool of the same build) is not set")
    return program


def run_tool(program, source, folder, *options):
    """Cleans SOURCE with `trimora clean` into FOLDER as PNG; gives the output's pixels (as
    Pillow reads them) and the page's report entry."""
    out = folder / "out"
    report = folder / "report.json"
    run = subprocess.run([program, "clean", "-q", "-f", "png", "-o", str(out), "--report",
                          str(report), *options, "--", str(source)],
                         capture_output=True, text=True)  # fmt: skip
    assert run.returncode == 0, run.stderr
    (written,) = out.iterdir()
    with Image.open(written) as image:
        pixels = np.asarray(image)
        # A 1-bit page is written with a two-entry palette (white 0, black 1): as bool, True
        # for white, as the module gives it.
        if image.mode == "P":
            grey = image.convert("L")
            assert {c for _, c in grey.getcolors(2) or [(0, -1)]} <= {0, 255}, "not 1 bit"
            pixels = np.asarray(grey) == 255
    entry = json.loads(report.read_text())["files"][0]["pages"][0]
    return pixels, entry


def draw_page(width=900, height=1200, paper=(236, 228, 205), band=(28, 24, 22), seed=1):
    """A colour scan-like page: dark bands on three edges, a stain on the fourth, lines of
    text on tinted paper, a little noise. An RGB array."""
    page = Image.new("RGB", (width, height), paper)
    draw = ImageDraw.Draw(page)
    draw.rectangle((0, 0, 70, height), fill=band)
    draw.rectangle((width - 55, 0, width, height), fill=band)
    draw.rectangle((0, 0, width, 48), fill=band)
    draw.ellipse((300, height - 30, 520, height + 40), fill=(60, 50, 45))
    font = ImageFont.truetype(str(FONTS / "DejaVuSerif.ttf"), 30)
    for row in range(14):
        draw.text((120, 110 + 70 * row), "Pages cleaned in memory, row %d" % row,
                  font=font, fill=(40, 34, 60))  # fmt: skip
    pixels = np.asarray(page).astype(np.int16)
    noise = np.random.default_rng(seed).integers(-12, 13, pixels.shape)
    return np.clip(pixels + noise, 0, 255).astype(np.uint8)
