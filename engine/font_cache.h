// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/font.h"

#include <string>

namespace vitrelle {

// A font for (family, size in points, style bits); when the family is not installed, one of the
// family ResolveFamily names in its place (the best match for Japanese sans-serif text, else the
// generic sans-serif); a failed font when not even that works.
CVLFontPtr CreateFontWithFallback(const std::u16string& family, float size, int style, CVLFontUnit unit);

// Keeps the last font made, so that renderings with the same font reuse it.
class CFontCache {
public:
    virtual ~CFontCache() = default;

    // The held font when family (case-sensitive), size and style match; otherwise a new one.
    CVLFontPtr GetFont(const std::u16string& family, float size, int style);

private:
    CVLFontPtr font;
    std::u16string familyName;
    float size = 0;
    int style = 0;
};

}  // namespace vitrelle
