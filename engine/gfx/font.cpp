// SPDX-License-Identifier: MIT
#include "gfx/font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>
#include <unistd.h>
// Needs fontconfig.h before it.
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace vitrelle {

namespace {

// Looks up font families through fontconfig, adds font files to the process and builds the Pango
// descriptions that text is drawn with. A lookup starts from a pattern, goes through ListFonts or
// FcFontSort and ends as a primary family name, which CVLFont::Create puts into a description.
// Lookups share fontconfig's current configuration, passed as null, and AddFontFile changes it, so
// the same lookup can answer differently afterwards. This deleter lets unique_ptr own the
// fontconfig objects, so early returns release them too.
struct FcDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
    void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};

// An empty pattern matches every font. Only the family property is kept, so faces that differ just
// in weight or slant collapse into one entry. The caller still owns the pattern.
std::unique_ptr<FcFontSet, FcDeleter> ListFonts(FcPattern* pattern)
{
    std::unique_ptr<FcObjectSet, FcDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    return std::unique_ptr<FcFontSet, FcDeleter>(FcFontList(nullptr, pattern, objects.get()));
}

// Index 0 is a font's primary (usually English) family name, the one the font list shows.
std::optional<std::string> PrimaryFamily(FcPattern* font)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
        return std::nullopt;
    // The string belongs to the pattern, so it is copied before the set holding the pattern is
    // destroyed.
    return std::string(reinterpret_cast<const char*>(family));
}

}  // namespace

bool IsFontFamilyInstalled(const std::string& name)
{
    // c_str() would end at an embedded null and look up only the part before it.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    std::unique_ptr<FcPattern, FcDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // No substitution rules run on this pattern, so an alias such as "sans-serif" counts only if a
    // font really carries that name.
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
    for (int i = 0; i < set->nfont; ++i)
        if (auto family = PrimaryFamily(set->fonts[i]))
            names.push_back(std::move(*family));
    // unique drops only adjacent duplicates, so the sort has to come first. It compares bytes,
    // which puts "Zed" before "apple".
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
    // Set on the first call and then kept, even when empty: a font added later does not change it.
    static const std::optional<CVLFontFamily> generic = []() -> std::optional<CVLFontFamily> {
        std::unique_ptr<FcPattern, FcDeleter> any(FcPatternCreate());
        auto set = ListFonts(any.get());
        if (!set || set->nfont == 0)
            return std::nullopt;
        // This is an alias rather than a listed family, so it bypasses the check in FromName.
        return CVLFontFamily("sans-serif");
    }();
    return generic;
}

std::optional<CVLFontFamily> CVLFontFamily::JapaneseSansSerif()
{
    std::unique_ptr<FcPattern, FcDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // FcFontSort expects both substitutions to have run; the first expands "sans-serif" into the
    // configured families.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    // The best font of the sorted list is the one FcFontMatch gives, but unprepared: its family
    // names keep the font's own order rather than the locale's, so the primary name comes first.
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FcDeleter> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted || sorted->nfont == 0)
        return std::nullopt;
    auto family = PrimaryFamily(sorted->fonts[0]);
    if (!family)
        return std::nullopt;
    return CVLFontFamily(std::move(*family));
}

CVLFamilyChoice ResolveFamily(const std::string& name)
{
    if (IsFontFamilyInstalled(name))
        return {name, false};
    // An empty name, or one with an embedded null, also ends up here.
    if (auto match = CVLFontFamily::JapaneseSansSerif())
        return {match->Name(), true};
    return {"sans-serif", true};
}

// The checks run from cheapest to most specific, and the configuration is touched only once a face
// with a family name has been found.
CVLFontFileResult AddFontFile(const std::string& path)
{
    CVLFontFileResult result;
    struct stat st {};
    const bool named = !path.empty() && path.find('\0') == std::string::npos;
    if (!named || stat(path.c_str(), &st) != 0) {
        // errno is consulted only when stat ran and failed. ENOTDIR means a parent in the path is
        // not a directory, so the file cannot exist either.
        result.error = !named || errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
        return result;
    }
    // stat follows symbolic links, so a link to a font file passes, while a directory or pipe
    // stops here before FreeType opens it.
    if (!S_ISREG(st.st_mode)) {
        result.error = "not a regular file";
        return result;
    }
    if (access(path.c_str(), R_OK) != 0) {
        result.error = "the file cannot be read";
        return result;
    }
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    std::unique_ptr<FcFontSet, FcDeleter> faces(FcFontSetCreate());
    // Every face of the file (id -1); a file FreeType cannot open has none.
    FcFreeTypeQueryAll(file, static_cast<unsigned int>(-1), nullptr, nullptr, faces.get());
    for (int i = 0; i < faces->nfont; ++i)
        if (auto family = PrimaryFamily(faces->fonts[i]);
            family && std::find(result.families.begin(), result.families.end(), *family) == result.families.end())
            result.families.push_back(std::move(*family));
    if (result.families.empty()) {
        result.error = "not a font file (TrueType, OpenType or another format FreeType reads)";
        return result;
    }
    if (!FcConfigAppFontAddFile(nullptr, file)) {
        // Keeps the rule that a result with an error lists no families.
        result.families.clear();
        result.error = "fontconfig could not add the font";
        return result;
    }
    // A font map made before the file was added would not list it.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
    return result;
}

std::shared_ptr<CVLFont> CVLFont::Failed()
{
    return std::shared_ptr<CVLFont>(new CVLFont());
}

// Never returns null: a refused size gives a font that keeps its family and style but has pixel
// size 0 and no description, which is what IsValid tests.
std::shared_ptr<CVLFont> CVLFont::Create(const CVLFontFamily& family, float emSize, int style, CVLFontUnit unit)
{
    std::shared_ptr<CVLFont> font(new CVLFont());
    font->family_ = family.Name();
    font->style_ = style;
    // 12 points become 12 * 96 / 72 = 16 pixels, or 16384 Pango units. Zero and negative sizes
    // fail the lower bound below.
    const float px = unit == CVLFontUnit::Point ? emSize * kPixelsPerPoint : emSize;
    // Pango holds sizes as integers of 1/1024 pixel: refuse what it cannot hold.
    if (!std::isfinite(px) || px * PANGO_SCALE < 1.0f || px > kMaxPixelSize)
        return font;
    font->pixelSize_ = px;
    gfx::FontDescriptionPtr desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), family.Name().c_str());
    // An absolute size is in device units, so Pango applies no resolution of its own to the
    // converted pixels.
    pango_font_description_set_absolute_size(desc.get(), double(px) * PANGO_SCALE);
    // Only the bold and italic bits reach Pango; other bits are just kept for Style().
    pango_font_description_set_weight(desc.get(), (style & kFontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc.get(), (style & kFontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    font->description_ = std::move(desc);
    return font;
}

}  // namespace vitrelle
