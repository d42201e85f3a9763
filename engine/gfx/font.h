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

    const std::string& Name() const { return name_; }

private:
    explicit CVLFontFamily(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

// True when fontconfig lists at least one font of the family `name` (UTF-8, also localized names).
bool IsFontFamilyInstalled(const std::string& name);
// The primary names of all installed families, sorted and without duplicates.
std::vector<std::string> InstalledFontFamilies();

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
