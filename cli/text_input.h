// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace vitrelle {

// The most text vitrelle-render reads from a file or standard input; far more than any image
// can show, and small enough that refusing costs little.
inline constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;

// Reads the whole text from the file `path`, or from standard input for "-", with plain reads:
// at most kMaxTextBytes, never waiting for more once the limit is passed. Returns "" and fills
// `text` on success, otherwise the message for the user (a folder, an unreadable file, a text
// over the limit).
std::string ReadTextInput(const std::string& path, std::string& text);

}  // namespace vitrelle
