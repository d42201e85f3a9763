#include "font_cache.h"

#include "text/utf.h"

namespace vitrelle {

CVLFontPtr CreateFontWithFallback(const std::u16string& family, float size, int style, CVLFontUnit unit)
{
    const std::optional<CVLFontFamily> found = CVLFontFamily::FromName(ToUtf8(family));
    const std::optional<CVLFontFamily>& generic = CVLFontFamily::GenericSansSerif();
    const CVLFontFamily* chosen = found ? &*found : (generic ? &*generic : nullptr);
    if (chosen == nullptr)
        return CVLFont::Failed();
    CVLFontPtr font = CVLFont::Create(*chosen, size, style, unit);
    if (!font->IsValid() && found && generic)
        font = CVLFont::Create(*generic, size, style, unit);
    return font;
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
