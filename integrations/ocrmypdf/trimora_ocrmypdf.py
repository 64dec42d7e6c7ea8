# Trimora's plugin for OCRmyPDF: the dark bands around scanned pages are removed before
# OCR (so no text is read from them) and, when OCRmyPDF rasterises a page into the output,
# from that page image too, in its own colours. Pages are cleaned in-process by the
# `trimora` Python module, in OCRmyPDF's own workers: no program is run and no file is
# written per page beyond the page image OCRmyPDF asks for.
#
#     ocrmypdf --plugin PATH/trimora_ocrmypdf.py in.pdf out.pdf   (from any prefix)
#     ocrmypdf --plugin trimora_ocrmypdf in.pdf out.pdf           (installed for python3)
"""Remove dark scan borders with Trimora before OCR and from rasterised pages."""

from __future__ import annotations

import importlib
import logging
import sys
from pathlib import Path

from ocrmypdf import hookimpl
from ocrmypdf.exceptions import BadArgsError, ExitCodeException, MissingDependencyError

log = logging.getLogger(__name__)

# The same limits as `trimora clean` sets for its options.
MAX_BAND_RANGE = (1, 50)
LEVEL_RANGE = (1, 255)
THRESHOLD_RULES = ("adaptive", "nearest")
JPEG_QUALITY = 90


class TrimoraPageError(ExitCodeException):
    """A page that Trimora could not clean; OCRmyPDF stops with its message."""


def trimora_module():
    """The `trimora` module: the one python3 finds, else the one installed beside this
    plugin (a prefix whose dist-packages python3 does not search); None without either."""
    try:
        return importlib.import_module("trimora")
    except ImportError:
        pass
    here = str(Path(__file__).resolve().parent)
    if here in sys.path:
        return None
    sys.path.append(here)
    try:
        return importlib.import_module("trimora")
    except ImportError:
        sys.path.remove(here)
        return None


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
    if trimora_module() is None:
        raise MissingDependencyError(
            "the Trimora plugin needs the trimora Python module, which Trimora installs "
            "beside it (cmake --install, or the trimora package); or pass --trimora-off"
        )


def clean_page(options, image, keep_colour, page_number, fill="paper"):
    """Cleans one page, a Pillow image, in-process; gives the trimora.CleanedPage. A page
    that cannot be cleaned raises with the module's own message."""
    trimora = trimora_module()
    threshold = str(options.trimora_threshold)
    try:
        return trimora.clean(
            image,
            threshold=int(threshold) if threshold.isdigit() else threshold,
            max_band=int(options.trimora_max_band),
            keep_color=keep_colour,
            fill=fill,
        )
    except (ValueError, TypeError, MemoryError, RuntimeError) as error:
        raise TrimoraPageError(f"Trimora could not clean page {page_number}: {error}") from error


def _same_resolution(result, image):
    if "dpi" in image.info:
        result.info["dpi"] = image.info["dpi"]
    return result


@hookimpl
def filter_ocr_image(page, image):
    """OCR sees the page as scanned, in its own colours, with what Trimora removed in the
    paper's colour: the same size and resolution, no bands to read words from, and the
    levels that tesseract's own thresholding reads better than any 1-bit page. (Its grey
    reads fewer words on some scans: tesseract thresholds a colour page by its channels.)"""
    if page.options.trimora_off:
        return None
    from PIL import Image  # OCRmyPDF's own dependency

    cleaned = clean_page(page.options, image, True, page.pageno + 1)
    return _same_resolution(Image.fromarray(cleaned.image), image)


@hookimpl
def filter_page_image(page, image_filename):
    """The page image that goes into the output keeps its colours, with its bands white,
    in the same format, size and resolution."""
    if page.options.trimora_off:
        return None
    from PIL import Image

    source = Path(image_filename)
    with Image.open(source) as opened:
        opened.load()
        image = opened.copy()
    cleaned = clean_page(page.options, image, True, page.pageno + 1, fill="white")
    result = _same_resolution(Image.fromarray(cleaned.image), image)
    jpeg = source.suffix.lower() in (".jpg", ".jpeg")
    output = page.get_path("trimora-page.jpg" if jpeg else "trimora-page.png")
    saving = {"dpi": result.info["dpi"]} if "dpi" in result.info else {}
    if jpeg:
        saving["quality"] = JPEG_QUALITY
    result.save(output, **saving)
    return output
