// SPDX-License-Identifier: MIT
#include "font_cache.h"

#include "text/utf.h"

namespace vitrelle {

CVLFontPtr CreateFontWithFallback(const std::u16string& family, float size, int style, CVLFontUnit unit)
{
    // The generic family is only looked up when needed: listing every font costs start-up time.
    if (const std::optional<CVLFontFamily> found = CVLFontFamily::FromName(ToUtf8(family))) {
        CVLFontPtr font = CVLFont::Create(*found, size, style, unit);
        if (font->IsValid())
            return font;
    }
    // A missing family gets the font a Japanese desktop shows for sans-serif text, named outright
    // so that callers can tell the user which family stands in (ResolveFamily gives the same).
    if (const std::optional<CVLFontFamily> substitute = CVLFontFamily::JapaneseSansSerif()) {
        CVLFontPtr font = CVLFont::Create(*substitute, size, style, unit);
        if (font->IsValid())
            return font;
    }
    const std::optional<CVLFontFamily>& generic = CVLFontFamily::GenericSansSerif();
    return generic ? CVLFont::Create(*generic, size, style, unit) : CVLFont::Failed();
}

CVLFontPtr CFontCache::GetFont(const std::u16string& family, float requestedSize, int requestedStyle)
{
    if (font && family == familyName && requestedSize == size && requestedStyle == style)
        return font;
    familyName = family;
    size = requestedSize;
    style = requestedStyle;
    font = CreateFontWithFallback(family, requestedSize, requestedStyle, CVLFontUnit::Point);
    return font;
}

}  // namespace vitrelle
