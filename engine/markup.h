// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vitrelle {

// Where a marked-up text goes wrong: its 1-based line and column (columns count characters) and
// what is wrong there, such as "unclosed <span>".
struct CVLMarkupError {
    int line = 0;
    int column = 0;
    std::string message;

    // "line 2, column 14: unclosed <span>"
    std::string Describe() const;
    bool operator==(const CVLMarkupError&) const = default;
};

// Checks every line of `text` as markup (Pango's, with <tcy> and <ruby>BASE<rt>READING</rt></ruby>
// besides); the first error found, or none.
std::optional<CVLMarkupError> CheckMarkup(std::u16string_view text);

}  // namespace vitrelle
