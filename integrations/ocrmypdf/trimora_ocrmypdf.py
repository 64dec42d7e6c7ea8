# Trimora's plugin for OCRmyPDF: the dark bands around scanned pages are removed before
# OCR (so no text is read from them) and, when OCRmyPDF rasterises a page into the output,
# from that page image too, in its own colours. Every page goes through the installed
# `trimora` program, one page per call, as OCRmyPDF's workers ask.
#
#     ocrmypdf --plugin PATH/trimora_ocrmypdf.py in.pdf out.pdf   (from any prefix)
#     ocrmypdf --plugin trimora_ocrmypdf in.pdf out.pdf           (installed for python3)
"""Remove dark scan borders with Trimora before OCR and from rasterised pages."""

from __future__ import annotations

import logging
import os
import shutil
import subprocess
from pathlib import Path

from ocrmypdf import hookimpl
from ocrmypdf.exceptions import BadArgsError, MissingDependencyError, SubprocessOutputError

log = logging.getLogger(__name__)

# The same limits as `trimora clean` sets for its options.
MAX_BAND_RANGE = (1, 50)
LEVEL_RANGE = (1, 255)
THRESHOLD_RULES = ("adaptive", "nearest")
JPEG_QUALITY = 90


def trimora_program() -> str | None:
    """The `trimora` installed with this module (PREFIX/bin beside PREFIX/lib/python3.../
    dist-packages), else the one on PATH; None when there is neither."""
    here = Path(__file__).resolve().parent
    if here.name in ("dist-packages", "site-packages") and len(here.parents) >= 3:
        beside = here.parents[2] / "bin" / "trimora"
        if os.access(beside, os.X_OK):
            return str(beside)
    return shutil.which("trimora")


@hookimpl
def add_options(parser):
    group = parser.add_argument_group(
        "Trimora", "Dark borders removed from scanned pages by Trimora"
    )
    group.add_argument(
        "--trimora-off",
        action="store_true",
        help="Leave the pages as they are: the Trimora plugin does nothing.",
    )
    group.add_argument(
        "--trimora-max-band",
        metavar="PCT",
        default="25",
        help="Bands reach at most PCT %% of the page's height or width from an edge "
        "(1-50, default 25); anything beyond is always kept.",
    )
    group.add_argument(
        "--trimora-threshold",
        metavar="RULE",
        default="adaptive",
        help="How colour and grey pages become black and white for Trimora: adaptive "
        "(default), nearest, or a grey level from 1 to 255.",
    )


def _whole_number(text: str, low: int, high: int) -> int | None:
    if not text.isascii() or not text.isdigit():
        return None
    value = int(text)
    return value if low <= value <= high else None


@hookimpl
def check_options(options):
    if options.trimora_off:
        return
    max_band = str(options.trimora_max_band)
    if _whole_number(max_band, *MAX_BAND_RANGE) is None:
        raise BadArgsError(
            f"--trimora-max-band needs a whole percentage from 1 to 50, not '{max_band}'"
        )
    threshold = str(options.trimora_threshold)
    if threshold not in THRESHOLD_RULES and _whole_number(threshold, *LEVEL_RANGE) is None:
        raise BadArgsError(
            "--trimora-threshold needs adaptive, nearest or a grey level from 1 to 255, "
            f"not '{threshold}'"
        )
    program = trimora_program()
    if program is None:
        raise MissingDependencyError(
            "the Trimora plugin needs the trimora program: install Trimora, or put "
            "trimora on PATH (or pass --trimora-off)"
        )
    options.trimora_program = program


def clean_page(options, source, output_format, keep_colour, page_number):
    """Cleans one page image with `trimora clean`, which writes it beside SOURCE as
    STEM.clean.EXT; gives that path. A failure raises with trimora's own message."""
    source = Path(source)
    arguments = [
        options.trimora_program, "clean", "-q", "--overwrite",
        "--max-band", str(options.trimora_max_band),
        "--threshold", str(options.trimora_threshold),
        "-f", output_format,
    ]  # fmt: skip
    if keep_colour:
        arguments.append("--keep-color")
    if output_format == "jpeg":
        arguments += ["--jpeg-quality", str(JPEG_QUALITY)]
    arguments += ["--", str(source)]
    log.debug("page %d: %s", page_number, " ".join(arguments))
    run = subprocess.run(arguments, capture_output=True, text=True, check=False)
    extension = "jpg" if output_format == "jpeg" else output_format
    output = source.with_name(f"{source.stem}.clean.{extension}")
    if run.returncode != 0 or not output.is_file():
        message = (run.stderr or run.stdout).strip() or f"exit status {run.returncode}"
        raise SubprocessOutputError(f"trimora could not clean page {page_number}: {message}")
    return output


@hookimpl
def filter_ocr_image(page, image):
    """OCR sees the cleaned 1-bit page, of the same size and resolution."""
    if page.options.trimora_off:
        return None
    from PIL import Image  # OCRmyPDF's own dependency

    dpi = image.info.get("dpi", (300, 300))
    source = page.get_path("trimora-ocr.png")
    if image.mode not in ("1", "L", "LA", "P", "RGB", "RGBA"):
        image = image.convert("RGB")  # what PNG cannot hold (CMYK, 16-bit grey)
    image.save(source, dpi=tuple(round(float(v)) for v in dpi))
    output = clean_page(page.options, source, "png", False, page.pageno + 1)
    with Image.open(output) as cleaned:
        result = cleaned.copy()
    if result.size != image.size:
        raise SubprocessOutputError(
            f"trimora changed the size of page {page.pageno + 1}: "
            f"{image.size} became {result.size}"
        )
    result.info["dpi"] = dpi
    return result


@hookimpl
def filter_page_image(page, image_filename):
    """The page image that goes into the output keeps its colours, with its bands white
    (`trimora clean --keep-color`), in the same format, size and resolution."""
    if page.options.trimora_off:
        return None
    jpeg = Path(image_filename).suffix.lower() in (".jpg", ".jpeg")
    return clean_page(
        page.options, image_filename, "jpeg" if jpeg else "png", True, page.pageno + 1
    )
