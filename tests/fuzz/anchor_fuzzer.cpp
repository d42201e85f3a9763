// SPDX-License-Identifier: MIT
// Any bytes as the tail of a bootstrapper: the anchor search, the strings it reads and their
// conversion to the UTF-8 names that become paths.
#include "anchor_reader.h"
#include "payload_anchor.h"
#include "utf16.h"

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace pakrun;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> tail(data, size);
    for (std::uint64_t start : {std::uint64_t(0), std::uint64_t(128)}) {
        const CAnchorSearch search = CAnchorReader::FindInTail(tail, start);
        if (!search.captionRead)
            continue;
        if (search.anchorOffset < start || search.anchorOffset - start + CPayloadAnchor::kHeaderSize > size)
            std::abort();
        const CPayloadAnchor& a = search.anchor;
        for (const std::u16string* text : {&a.caption, &a.folderName, &a.installerName, &a.packageName}) {
            // Names are read leniently; what comes out is UTF-8 that the strict reader accepts.
            if (!Utf8ToUtf16(Utf16ToUtf8(*text)))
                std::abort();
        }
        if (search.found && (!IsPlainName(Utf16ToUtf8(a.folderName)) || !IsPlainName(Utf16ToUtf8(a.installerName)) ||
                             !IsPlainName(Utf16ToUtf8(a.packageName))))
            std::abort();
    }
    std::size_t position = size > 0 ? data[0] : 0;
    if (position <= size) {
        const std::size_t before = position;
        const std::u16string text = CAnchorReader::ReadAnchorString(tail, position);
        if (position < before || position > size || text.size() * 2 > size - before)
            std::abort();
    }
    // Any bytes as a UTF-8 name on the packer's side: strict conversion, and back unchanged.
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    if (const auto utf16 = Utf8ToUtf16(utf8); utf16 && Utf16ToUtf8(*utf16) != utf8)
        std::abort();
    return 0;
}
