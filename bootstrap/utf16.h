// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pakrun {

// The anchor stores its texts as UTF-16; the file system and the terminal speak UTF-8.

// Strict: malformed UTF-8 (bad sequences, overlong forms, surrogates) gives nothing, so the
// packer never writes a name it could not read back.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
// The length of the valid UTF-8 sequence at the start of `text` with its code point in `c`, or 0
// when it does not start with one (the same strict rules as Utf8ToUtf16).
std::size_t DecodeUtf8Sequence(std::string_view text, char32_t& c);

// Lenient: an unpaired surrogate becomes U+FFFD, as anchors are read from untrusted files.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace pakrun
