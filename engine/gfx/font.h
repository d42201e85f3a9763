// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/gfx_types.h"
#include "gfx/handles.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vitrelle {

enum class CVLFontUnit : int { Pixel = 2, Point = 3 };

// Surfaces are 96 dots per inch: a point is 96 / 72 pixels.
constexpr float kPixelsPerPoint = 96.0f / 72.0f;

// An installed font family, found by name among the families fontconfig lists. A family that
// fontconfig would only substitute for another does not count as installed.
class CVLFontFamily {
public:
    // The family of that name (UTF-8), when one is installed.
    static std::optional<CVLFontFamily> FromName(const std::string& name);
    // The generic sans-serif family, looked up once per process; empty when no font exists.
    static const std::optional<CVLFontFamily>& GenericSansSerif();
    // The installed family fontconfig matches best for Japanese sans-serif text, asked each time
    // (a font file added to the process may change it); empty when no font matches.
    static std::optional<CVLFontFamily> JapaneseSansSerif();

    const std::string& Name() const { return name_; }

private:
    explicit CVLFontFamily(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

// True when fontconfig lists at least one font of the family `name` (UTF-8, also localized names).
bool IsFontFamilyInstalled(const std::string& name);
// The primary names of all installed families, sorted and without duplicates.
std::vector<std::string> InstalledFontFamilies();

// The family the engine draws with for a record's family.
struct CVLFamilyChoice {
    std::string family;        // UTF-8: the name asked for when it is installed
    bool substituted = false;  // the name asked for is not installed; `family` stands in for it
};
// `name` (UTF-8) itself when installed; otherwise the best installed match for Japanese sans-serif
// text, or "sans-serif" when fontconfig matches nothing at all.
CVLFamilyChoice ResolveFamily(const std::string& name);

// What adding a font file gave: its families, or why it could not be added.
struct CVLFontFileResult {
    std::string error;                  // empty on success
    std::vector<std::string> families;  // the primary family name of each face, in file order
};
// Makes the fonts of the file at `path` available to this process as if they were installed
// (fontconfig's application fonts). Call it before the first rendering: Pango lists the fonts
// once per font map.
CVLFontFileResult AddFontFile(const std::string& path);

// A font: family, em size and style bits. A font that could not be made is in the failed state;
// measuring with it gives an empty box and drawing with it draws nothing.
class CVLFont {
public:
    static std::shared_ptr<CVLFont> Create(const CVLFontFamily& family, float emSize, int style, CVLFontUnit unit);
    static std::shared_ptr<CVLFont> Failed();

    // The largest em size in pixels that a font may have: no glyph of a larger one fits a bitmap.
    static constexpr float kMaxPixelSize = 32767.0f;

    bool IsValid() const { return description_ != nullptr; }
    const std::string& FamilyName() const { return family_; }
    float PixelSize() const { return pixelSize_; }
    int Style() const { return style_; }

    // For the graphics layer.
    const PangoFontDescription* Description() const { return description_.get(); }

private:
    CVLFont() = default;

    std::string family_;
    float pixelSize_ = 0;
    int style_ = 0;
    gfx::FontDescriptionPtr description_;
};

using CVLFontPtr = std::shared_ptr<CVLFont>;

}  // namespace vitrelle
