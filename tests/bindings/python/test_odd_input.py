# What trimora.clean() does with input it cannot take: a clear exception, never a crash or a
# read beyond the array (the sanitizer-free build cannot see one, so sizes and layouts that
# would be read wrongly are among the cases).
import struct
import subprocess
import zlib

import numpy as np
import pytest

import trimora
from conftest import draw_page

PAGE = draw_page(300, 200)

# (case, input, exception, words of the message)
ARRAYS = [
    ("float", PAGE.astype(np.float64), ValueError, "not float64 of shape (200, 300, 3)"),
    ("16-bit grey", PAGE[:, :, 0].astype(np.uint16), ValueError, "not uint16 of shape (200, 300)"),
    ("signed bytes", PAGE.astype(np.int8), ValueError, "not int8"),
    ("two channels", PAGE[:, :, :2].copy(), ValueError, "shape (200, 300, 2)"),
    ("five channels", np.zeros((20, 30, 5), np.uint8), ValueError, "shape (20, 30, 5)"),
    ("bool colour", np.zeros((20, 30, 3), bool), ValueError, "not bool of shape (20, 30, 3)"),
    ("four dimensions", PAGE[None], ValueError, "shape (1, 200, 300, 3)"),
    ("one dimension", PAGE[0, :, 0].copy(), ValueError, "shape (300,)"),
    ("a number", np.array(7, np.uint8), ValueError, "shape ()"),
    ("0 × 0", np.zeros((0, 0), np.uint8), ValueError, "image is 0 × 0: width and height must be greater than zero"),
    ("0 rows", np.zeros((0, 40, 3), np.uint8), ValueError, "image is 40 × 0"),
    ("every other column", PAGE[:, ::2], ValueError, "not C-contiguous"),
    ("rows reversed", PAGE[::-1], ValueError, "not C-contiguous"),
    ("transposed", np.asfortranarray(PAGE[:, :, 0]), ValueError, "not C-contiguous"),
    ("over the pixel cap", np.broadcast_to(np.uint8(200), (30000, 30000)), MemoryError,
     "image is 30000 × 30000: over the 600-megapixel limit"),
    ("over the side cap", np.broadcast_to(np.bool_(True), (1, 1 << 21)), MemoryError,
     "image is 2097152 × 1: over the limit of 1048576 pixels a side"),
    ("a list", [[0, 255], [255, 0]], TypeError, "not list"),
    ("a path", "page.png", TypeError, "not str"),
    ("nothing", None, TypeError, "not NoneType"),
]  # fmt: skip


@pytest.mark.parametrize("case, page, exception, words", ARRAYS, ids=[a[0] for a in ARRAYS])
def test_odd_pages_raise_with_a_message(case, page, exception, words):
    with pytest.raises(exception) as raised:
        trimora.clean(page)
    assert words in str(raised.value)


# (option, value, exception, words of the message)
OPTIONS = [
    ("threshold", "bright", ValueError, "threshold needs adaptive, nearest or a level from 1 to 255, not 'bright'"),
    ("threshold", 0, ValueError, "not '0'"),
    ("threshold", 256, ValueError, "not '256'"),
    ("threshold", 1.5, TypeError, "not 1.5"),
    ("max_band", 0, ValueError, "max_band needs a whole percentage from 1 to 50, not 0"),
    ("max_band", 51, ValueError, "not 51"),
    ("max_band", "25", TypeError, "not '25'"),
    ("max_band", True, TypeError, "not True"),
    ("fill", "grey", ValueError, "fill needs paper or white, not 'grey'"),
    ("dpi", 0, ValueError, "dpi needs a resolution of 1 or more, not 0"),
    ("dpi", float("nan"), ValueError, "not nan"),
    ("dpi", (300, 300, 300), ValueError, "an (x, y) pair"),
    ("dpi", "300", TypeError, "not '300'"),
]  # fmt: skip


@pytest.mark.parametrize("option, value, exception, words", OPTIONS,
                         ids=[f"{o[0]}={o[1]!r}" for o in OPTIONS])  # fmt: skip
def test_options_out_of_range_raise_with_a_message(option, value, exception, words):
    with pytest.raises(exception) as raised:
        trimora.clean(PAGE, **{option: value})
    assert words in str(raised.value)


def test_options_are_keywords_only():
    with pytest.raises(TypeError):
        trimora.clean(PAGE, "adaptive")


def png_header_only(width, height):
    """A PNG that states a size and holds one row's worth of pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    pixels = zlib.compress(bytes(width + 1))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) +
            chunk(b"IEND", b""))  # fmt: skip


def test_over_the_cap_reads_as_the_tools_refusal(tmp_path, trimora_program):
    big = tmp_path / "big.png"
    big.write_bytes(png_header_only(30000, 30000))
    run = subprocess.run([trimora_program, "clean", "-q", "-o", str(tmp_path / "out"), str(big)],
                         capture_output=True, text=True)  # fmt: skip
    with pytest.raises(MemoryError) as raised:
        trimora.clean(np.broadcast_to(np.uint8(0), (30000, 30000)))
    assert run.returncode == 1
    assert str(raised.value) in run.stderr
