#include "gfx/font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vitrelle {

namespace {

struct FcDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
    void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};

std::unique_ptr<FcFontSet, FcDeleter> ListFonts(FcPattern* pattern)
{
    std::unique_ptr<FcObjectSet, FcDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    return std::unique_ptr<FcFontSet, FcDeleter>(FcFontList(nullptr, pattern, objects.get()));
}

}  // namespace

bool IsFontFamilyInstalled(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    std::unique_ptr<FcPattern, FcDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    auto set = ListFonts(pattern.get());
    return set && set->nfont > 0;
}

std::vector<std::string> InstalledFontFamilies()
{
    std::vector<std::string> names;
    std::unique_ptr<FcPattern, FcDeleter> pattern(FcPatternCreate());
    auto set = ListFonts(pattern.get());
    if (!set)
        return names;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // Index 0 is the family's primary (usually English) name.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            names.emplace_back(reinterpret_cast<const char*>(family));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<CVLFontFamily> CVLFontFamily::FromName(const std::string& name)
{
    if (!IsFontFamilyInstalled(name))
        return std::nullopt;
    return CVLFontFamily(name);
}

const std::optional<CVLFontFamily>& CVLFontFamily::GenericSansSerif()
{
    static const std::optional<CVLFontFamily> generic = []() -> std::optional<CVLFontFamily> {
        std::unique_ptr<FcPattern, FcDeleter> any(FcPatternCreate());
        auto set = ListFonts(any.get());
        if (!set || set->nfont == 0)
            return std::nullopt;
        return CVLFontFamily("sans-serif");
    }();
    return generic;
}

std::shared_ptr<CVLFont> CVLFont::Failed()
{
    return std::shared_ptr<CVLFont>(new CVLFont());
}

std::shared_ptr<CVLFont> CVLFont::Create(const CVLFontFamily& family, float emSize, int style, CVLFontUnit unit)
{
    std::shared_ptr<CVLFont> font(new CVLFont());
    font->family_ = family.Name();
    font->style_ = style;
    const float px = unit == CVLFontUnit::Point ? emSize * kPixelsPerPoint : emSize;
    // Pango holds sizes as integers of 1/1024 pixel: refuse what it cannot hold.
    if (!std::isfinite(px) || px * PANGO_SCALE < 1.0f || px > kMaxPixelSize)
        return font;
    font->pixelSize_ = px;
    gfx::FontDescriptionPtr desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), family.Name().c_str());
    pango_font_description_set_absolute_size(desc.get(), double(px) * PANGO_SCALE);
    pango_font_description_set_weight(desc.get(), (style & kFontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc.get(), (style & kFontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    font->description_ = std::move(desc);
    return font;
}

}  // namespace vitrelle
