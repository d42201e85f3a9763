// SPDX-License-Identifier: MIT
#include "anchor_reader.h"

#include "little_endian.h"
#include "utf16.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace pakrun {

// Reads the end of a file, searches it for the payload anchor and decodes the header and the four
// strings behind it. Find loads the tail and passes it to FindInTail together with the file offset
// of its first byte. FindInTail takes the first matching header and lets ReadAnchorString walk one
// shared position through the strings. TailStart returns a multiple of the alignment, so aligned
// offsets in the buffer are aligned offsets in the file too. If the file cannot be examined or is
// empty, the search runs on zero bytes and finds nothing.
CAnchorSearch CAnchorReader::Find(int fd)
{
    std::vector<std::uint8_t> tail(CPayloadAnchor::kSearchSize);
    std::size_t count = 0;
    std::uint64_t start = 0;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        start = TailStart(size);
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size - start, tail.size()));
        // A failed read leaves the bytes read so far, as a short read would.
        while (count < wanted) {
            const ssize_t got = ::pread(fd, tail.data() + count, wanted - count, static_cast<off_t>(start + count));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            count += static_cast<std::size_t>(got);
        }
    }
    return FindInTail(std::span<const std::uint8_t>(tail.data(), count), start);
}

CAnchorSearch CAnchorReader::FindInTail(std::span<const std::uint8_t> tail, std::uint64_t tailStart)
{
    CAnchorSearch search;
    const std::size_t n = tail.size();
    std::size_t at = n;
    // Only positions with a whole header left are tried, so a header cut off by the end of the
    // tail is no candidate.
    for (std::size_t o = 0; o + CPayloadAnchor::kHeaderSize <= n; o += CPayloadAnchor::kAlignment) {
        if (LoadLe32(&tail[o]) == CPayloadAnchor::kMagic && LoadLe32(&tail[o + 40]) == CPayloadAnchor::kSecondMagic) {
            at = o;
            break;
        }
    }
    if (at == n)
        return search;

    const std::uint8_t* h = &tail[at];
    CPayloadAnchor& anchor = search.anchor;
    anchor.payloadStart = LoadLe32(h + 4);
    anchor.installerTime = LoadLe64(h + 8);
    anchor.packageTime = LoadLe64(h + 16);
    anchor.installerOffset = LoadLe32(h + 24);
    anchor.installerSize = LoadLe32(h + 28);
    anchor.packageOffset = LoadLe32(h + 32);
    anchor.packageSize = LoadLe32(h + 36);
    std::copy(h, h + CPayloadAnchor::kHeaderSize, search.header.begin());

    // The strings carry no lengths or offsets, so the order of these reads is part of the format.
    // One missing terminator moves the position to the end, which leaves the later strings empty
    // as well.
    std::size_t position = at + CPayloadAnchor::kHeaderSize;
    anchor.caption = ReadAnchorString(tail, position);
    anchor.folderName = ReadAnchorString(tail, position);
    anchor.installerName = ReadAnchorString(tail, position);
    anchor.packageName = ReadAnchorString(tail, position);
    search.captionRead = true;
    search.anchorOffset = tailStart + at;

    // The names become path components, so anything but a plain name is no anchor at all.
    search.found = !anchor.caption.empty() && search.anchorOffset != 0 && IsPlainName(Utf16ToUtf8(anchor.folderName)) &&
                   IsPlainName(Utf16ToUtf8(anchor.installerName)) && IsPlainName(Utf16ToUtf8(anchor.packageName));
    return search;
}

std::uint64_t CAnchorReader::TailStart(std::uint64_t fileSize)
{
    if (fileSize <= CPayloadAnchor::kSearchSize)
        return 0;
    const std::uint64_t earliest = fileSize - CPayloadAnchor::kSearchSize;
    // Rounds up, so the tail never exceeds the buffer: a size of 200,000 gives 68,928, which
    // becomes 68,992 and leaves 131,008 bytes to read.
    return (earliest + CPayloadAnchor::kAlignment - 1) / CPayloadAnchor::kAlignment * CPayloadAnchor::kAlignment;
}

std::u16string CAnchorReader::ReadAnchorString(std::span<const std::uint8_t> buffer, std::size_t& position)
{
    const std::size_t n = buffer.size();
    // Steps by whole code units, so in 41 00 00 30 the two middle zeros do not end the string. An
    // odd last byte is left out.
    for (std::size_t p = position; p + 1 < n; p += 2) {
        if (buffer[p] == 0 && buffer[p + 1] == 0) {
            std::u16string text;
            text.reserve((p - position) / 2);
            for (std::size_t q = position; q < p; q += 2)
                text += static_cast<char16_t>(buffer[q] | (buffer[q + 1] << 8));
            position = p + 2;
            return text;
        }
    }
    position = n;
    return {};
}

}  // namespace pakrun
