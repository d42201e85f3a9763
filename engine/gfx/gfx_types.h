// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace vitrelle {

// A 32-bit colour 0xAARRGGBB, alpha in the top byte, not premultiplied.
using ARGB = std::uint32_t;

constexpr std::uint8_t AlphaOf(ARGB c)
{
    return static_cast<std::uint8_t>(c >> 24);
}
constexpr std::uint8_t RedOf(ARGB c)
{
    return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t GreenOf(ARGB c)
{
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t BlueOf(ARGB c)
{
    return static_cast<std::uint8_t>(c);
}
constexpr ARGB MakeARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
}
constexpr ARGB WithOpaqueAlpha(ARGB c)
{
    return c | 0xff000000u;
}

struct CVLPointF {
    float x = 0;
    float y = 0;
};

struct CVLSizeF {
    float width = 0;
    float height = 0;
};

struct CVLRectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// How glyphs are rasterised; the numbers are the ones stored and compared by the engine.
enum class CVLTextHint : int {
    AntiAliasGridFit = 3,  // grey antialiasing, hinted outlines
    AntiAlias = 4,         // grey antialiasing, unhinted outlines
    ClearTypeGridFit = 5,  // subpixel antialiasing, hinted outlines (opaque canvases only)
};

// Font style bits.
enum CVLFontStyle : int {
    kFontStyleRegular = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleUnderline = 4,
    kFontStyleStrikeout = 8,
};

// Status of a graphics operation; failures are recorded, not thrown.
enum class CVLStatus : int {
    Ok = 0,
    InvalidParameter,
    OutOfMemory,
    FontFailed,
    WrongState,
    FileError,
};

}  // namespace vitrelle
