// SPDX-License-Identifier: MIT
#include "payload_anchor.h"

#include "little_endian.h"

namespace pakrun {

namespace {

// Turns an anchor into its bytes, a 44-byte little-endian header at fixed offsets followed by four
// zero-terminated UTF-16LE strings, and decides whether a name can serve as a single path
// component.
void AppendString(std::vector<std::uint8_t>& out, std::u16string_view text)
{
    for (char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> CPayloadAnchor::Encode() const
{
    std::vector<std::uint8_t> out(kHeaderSize, 0);
    std::uint8_t* p = out.data();
    StoreLe32(p + 0, kMagic);
    StoreLe32(p + 4, payloadStart);
    StoreLe64(p + 8, installerTime);
    StoreLe64(p + 16, packageTime);
    StoreLe32(p + 24, installerOffset);
    StoreLe32(p + 28, installerSize);
    StoreLe32(p + 32, packageOffset);
    StoreLe32(p + 36, packageSize);
    // Fills bytes 40 to 43, the end of the header, so the caption starts at byte 44.
    StoreLe32(p + 40, kSecondMagic);
    AppendString(out, caption);
    AppendString(out, folderName);
    AppendString(out, installerName);
    AppendString(out, packageName);
    return out;
}

// Only the exact names "." and ".." are refused; "..." or ".hidden" pass.
bool IsPlainName(std::string_view utf8Name)
{
    return !utf8Name.empty() && utf8Name != "." && utf8Name != ".." && utf8Name.find('/') == std::string_view::npos &&
           utf8Name.find('\0') == std::string_view::npos;
}

}  // namespace pakrun
