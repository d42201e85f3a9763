// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vitrelle {

// UTF-8 from UTF-16. A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// As ToUtf8, and a NUL becomes U+FFFD too, so that text engines see one string.
std::string ToUtf8ForDisplay(std::u16string_view text);
// UTF-16 from UTF-8; empty when the bytes are not valid UTF-8 (overlong forms, surrogates and
// values beyond U+10FFFF included).
std::optional<std::u16string> FromUtf8(std::string_view bytes);

}  // namespace vitrelle
