#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle {

// Writes `bytes` to `path` through a temporary file in the same folder renamed over the target
// at the end, so that a failed write never leaves a partial file under the target's name.
// Returns an empty string on success, otherwise what went wrong.
std::string WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` to standard output; an empty string on success.
std::string WriteToStdout(const std::vector<std::uint8_t>& bytes);

}  // namespace vitrelle
