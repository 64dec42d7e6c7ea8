// File names in what the batch tool prints. A name may hold any byte but '/' and NUL: an
// ESC in one would drive the terminal, a newline would break the one-line-per-file
// output. Such names are quoted the way GNU tools print them (`'a'$'\n''b'`), which a
// shell reads back as the same name; other names are printed as they are.
#ifndef TRIMORA_CLI_NAME_QUOTING_H
#define TRIMORA_CLI_NAME_QUOTING_H

#include <string>

namespace cli {

// `name` itself when it holds no control character, otherwise its shell-escaped form.
std::string QuoteName(const std::string &name);

// Any control character left in a message (other than none) shown as '?', the last
// guard before the terminal.
std::string WithoutControlCharacters(const std::string &text);

} // namespace cli

#endif
