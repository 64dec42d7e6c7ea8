// What the batch tool does to a decoded page before it is cleaned: transparent pixels
// become white paper (as on a printed page) and the page is turned upright by the
// orientation its file states. The viewer does neither when it loads a file.
#ifndef TRIMORA_CLI_PAGE_PREPARATION_H
#define TRIMORA_CLI_PAGE_PREPARATION_H

#include <string>

#include "ximage.h"

namespace cli {

// Flattens transparency (an alpha channel, an alpha palette, a transparent index or a
// transparent colour) against white, then applies the stated orientation. False with a
// message when memory runs out.
bool PreparePage(CxImage &page, std::string &error);

} // namespace cli

#endif
