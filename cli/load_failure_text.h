// What the user reads when a file cannot be decoded: the decoder's own text, the system's
// reason when the file could not even be read, and the size and the limit when the
// picture is over the pixel cap.
#ifndef TRIMORA_CLI_LOAD_FAILURE_TEXT_H
#define TRIMORA_CLI_LOAD_FAILURE_TEXT_H

#include <string>

#include "ximage.h"

namespace cli {

// `image` is the object whose Load of `path` just failed.
std::string LoadFailureText(const CxImage &image, const std::string &path);

} // namespace cli

#endif
