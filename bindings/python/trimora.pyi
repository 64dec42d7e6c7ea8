# Type hints of the `trimora` module (built from C++ with pybind11).
"""Removes the dark bands that scanning leaves around pages: trimora.clean() runs the steps
of `trimora clean` on a numpy array or a Pillow image."""

from typing import Any, Literal, Sequence, Union

import numpy as np
import numpy.typing as npt
from PIL.Image import Image as PillowImage

__version__: str

Page = Union[npt.NDArray[np.uint8], npt.NDArray[np.bool_], PillowImage]

class CleanedPage:
    """A page cleaned by trimora.clean(): the page, what went and the report."""

    @property
    def image(self) -> Union[npt.NDArray[np.bool_], npt.NDArray[np.uint8]]:
        """The cleaned page, of the input's size: an H×W bool array (True for white) for a
        1-bit page, or with keep_color=True the page in its own colours, H×W uint8 grey or
        H×W×3 uint8 RGB (a 1-bit page stays bool)."""
    @property
    def removed(self) -> npt.NDArray[np.bool_]:
        """An H×W bool array, True where the page lost what it held: the dark pixels cleared
        from a 1-bit page, or with keep_color=True the region painted over."""
    @property
    def report(self) -> dict[str, Any]:
        """The page's entry of `trimora clean --report`, as a dict."""

def clean(
    image: Page,
    *,
    threshold: Union[Literal["adaptive", "nearest"], int, str] = "adaptive",
    max_band: int = 25,
    peel_only: bool = False,
    keep_color: bool = False,
    fill: Literal["paper", "white"] = "paper",
    dpi: Union[float, Sequence[float], None] = None,
) -> CleanedPage:
    """Removes the dark bands around a scanned page, by the same steps as `trimora clean`.

    image: H×W uint8 (grey), H×W×3 uint8 (RGB), H×W×4 uint8 (RGBA, laid on white) or H×W
    bool (1 bit, True for white), C-contiguous; or a Pillow image of any mode.
    Raises TypeError, ValueError (another type, dimension or layout; an option out of
    range) or MemoryError (over the size caps, or out of memory)."""
