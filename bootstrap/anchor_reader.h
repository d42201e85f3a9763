// SPDX-License-Identifier: MIT
#pragma once

#include "payload_anchor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pakrun {

// What the search of a bootstrapper's tail came to.
struct CAnchorSearch {
    bool found = false;              // a usable anchor
    bool captionRead = false;        // both magics matched, so anchor.caption holds what was read
    std::uint64_t anchorOffset = 0;  // file offset of the first candidate
    CPayloadAnchor anchor;
    std::array<std::uint8_t, CPayloadAnchor::kHeaderSize> header{};
};

// Finds the payload anchor the way the bootstrapper must: only the last 131,072 bytes are read,
// only multiples of 128 are looked at, and the first candidate with both magics is taken whatever
// it holds; the packer runs the same search to check what it wrote.
class CAnchorReader {
public:
    // Reads the tail of the file behind fd with positioned reads; the file offset is untouched.
    static CAnchorSearch Find(int fd);

    // The search on bytes already read: tail holds the file's bytes from file offset tailStart.
    static CAnchorSearch FindInTail(std::span<const std::uint8_t> tail, std::uint64_t tailStart);

    // The smallest multiple of 128 at or after fileSize - 131,072, or 0 for small files.
    static std::uint64_t TailStart(std::uint64_t fileSize);

    // One zero-terminated UTF-16LE string from position; the position moves past its terminator.
    // Without a terminator the string is empty and the position stays at the end of the buffer.
    static std::u16string ReadAnchorString(std::span<const std::uint8_t> buffer, std::size_t& position);
};

}  // namespace pakrun
