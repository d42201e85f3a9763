#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pakrun {

// The anchor stores its texts as UTF-16; the file system and the terminal speak UTF-8.

// Strict: malformed UTF-8 (bad sequences, overlong forms, surrogates) gives nothing, so the
// packer never writes a name it could not read back.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// Lenient: an unpaired surrogate becomes U+FFFD, as anchors are read from untrusted files.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace pakrun
