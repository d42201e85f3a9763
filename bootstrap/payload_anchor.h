// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pakrun {

// The record at the end of a bootstrapper that says where its two carried files lie, which time
// stamps they get, what they and their folder are called, and the caption of its messages.
struct CPayloadAnchor {
    static constexpr std::uint32_t kMagic = 0x55AA66BC;
    static constexpr std::uint32_t kSecondMagic = 0x66BB55AB;
    static constexpr std::size_t kHeaderSize = 44;
    // The anchor starts at a multiple of this and within the last kSearchSize bytes of the file.
    static constexpr std::uint64_t kAlignment = 128;
    static constexpr std::uint64_t kSearchSize = 131072;

    std::uint32_t payloadStart = 0;
    std::uint64_t installerTime = 0;  // FILETIME
    std::uint64_t packageTime = 0;    // FILETIME
    std::uint32_t installerOffset = 0;
    std::uint32_t installerSize = 0;
    std::uint32_t packageOffset = 0;
    std::uint32_t packageSize = 0;
    std::u16string caption;
    std::u16string folderName;
    std::u16string installerName;
    std::u16string packageName;

    // The header followed by the four strings, each UTF-16LE with one zero code unit.
    std::vector<std::uint8_t> Encode() const;
};

// Names from an anchor become one component of a path: no separator, no "." or "..", no NUL,
// not empty.
bool IsPlainName(std::string_view utf8Name);

}  // namespace pakrun
