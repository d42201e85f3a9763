// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pakrun {

// Text from a file, the environment or the command line made safe to print: one line, nothing a
// terminal acts on. Controls become \t, \n, \r, \e or \xNN (C0 and DEL) and \u{NN} (C1, U+0080 to U+009F), a byte
// that is not part of valid UTF-8 becomes \xNN, and a backslash is doubled, so every printed
// form stands for exactly one input.
std::string Printable(std::string_view text);

}  // namespace pakrun
