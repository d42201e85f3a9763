// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vitrelle::test {

using ByteVector = std::vector<std::uint8_t>;

// Bytes from hex digits; white space between them is ignored.
inline ByteVector FromHex(std::string_view hex)
{
    ByteVector out;
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(std::uint8_t(high * 16 + digit));
            high = -1;
        }
    }
    return out;
}

// Records of version 0, which the writer no longer makes, laid out by hand for the reader's tests
// (the writer's own bytes are pinned by tests/data/archive.golden).
class Bytes {
public:
    Bytes& U8(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    Bytes& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    Bytes& I32(std::int32_t v) { return U32(std::uint32_t(v)); }
    Bytes& F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
    Bytes& Flag(bool32 v) { return U8(v ? 1 : 0); }
    Bytes& Colour(ARGB c)
    {
        return U8(std::uint8_t(c >> 24)).U8(std::uint8_t(c >> 16)).U8(std::uint8_t(c >> 8)).U8(std::uint8_t(c));
    }
    // Short strings only: marker and a one-byte length.
    Bytes& Str(std::u16string_view s)
    {
        U8(0xff).U16(0xfffe).U8(std::uint8_t(s.size()));
        for (char16_t c : s)
            U16(c);
        return *this;
    }
    Bytes& Fill(const CVLBrushInfo& f)
    {
        U8(0x45).U16(0).I32(f.fillType).I32(f.textureMode);
        Colour(f.color).Colour(f.gradientColor1).Colour(f.gradientColor2);
        return Str(f.textureFile).I32(f.alphaAllowed);
    }
    // Version 0 knew no second outline: the record lacks its three fields.
    Bytes& VersionZeroRecord(const CVLParams& p)
    {
        U8(0x44).U16(0).I32(p.marginLeft).I32(p.marginTop).I32(p.marginRight).I32(p.marginBottom);
        Fill(p.canvasFill).I32(p.quality).Str(p.fontName).F32(p.fontSize).I32(p.reserved);
        Flag(p.bold).Flag(p.italic).Flag(p.underline).Flag(p.strikeout);
        F32(p.aspect).I32(p.direction).F32(p.lineSpacing).I32(p.alignment).F32(p.rotation).I32(p.style);
        Fill(p.textFill).Flag(p.textAlphaAllowed);
        Colour(p.outlineColor).F32(p.outlineWidth).Flag(p.outlineAlphaAllowed);
        Fill(p.shadowFill).F32(p.shadowOffsetX).F32(p.shadowOffsetY).Flag(p.shadowAlphaAllowed);
        Fill(p.shadow2Fill).F32(p.shadow2OffsetX).F32(p.shadow2OffsetY).Flag(p.shadow2AlphaAllowed);
        return *this;
    }

    ByteVector data;
};

}  // namespace vitrelle::test
