// What happens to a decoded page before it is cleaned: transparent pixels
// become white paper (as on a printed page) and the page is turned upright by the
// orientation its file states. The viewer's own
// commands see a file as loaded; its Clean Page prepares the page like the batch tool.
#ifndef TRIMORA_CLEANING_PAGE_PREPARATION_H
#define TRIMORA_CLEANING_PAGE_PREPARATION_H

#include <string>

#include "ximage.h"

namespace cleaning {

// Flattens transparency (an alpha channel, an alpha palette, a transparent index or a
// transparent colour) against white, then applies the stated orientation. False with a
// message when memory runs out.
bool PreparePage(CxImage &page, std::string &error);

} // namespace cleaning

#endif
