// SPDX-License-Identifier: MIT
#pragma once

#include "extra_params.h"
#include "gfx/brush.h"
#include "gfx/gfx_types.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vitrelle {

class CBitmapHolder;
class CVLArchive;
class CVLParams;

// A 32-bit flag: false when 0, true otherwise. The value is kept as stored.
using bool32 = std::int32_t;

// How an area is filled: one colour, a two-colour gradient or a texture picture. The same
// description serves the canvas, the glyphs and both shadows. Copies share the texture holders.
class CVLBrushInfo {
public:
    enum FillType : std::int32_t { kSolid = 0, kGradient = 1, kTexture = 2 };
    enum TextureMode : std::int32_t { kTile = 0, kStretchWhole = 1, kStretchLine = 2 };

    explicit CVLBrushInfo(CVLParams* owner = nullptr, bool lineResizeAvailable = true);
    CVLBrushInfo(const CVLBrushInfo&) = default;
    CVLBrushInfo& operator=(const CVLBrushInfo&) = default;
    virtual ~CVLBrushInfo() = default;

    // The record holding this fill; gradients read its writing direction. May be null.
    CVLParams* owner = nullptr;
    std::int32_t fillType = kSolid;
    std::int32_t textureMode = kTile;
    ARGB color = 0xff808080;
    ARGB gradientColor1 = 0xff0000ff;
    ARGB gradientColor2 = 0xff00ff00;
    std::u16string textureFile;
    bool32 alphaAllowed = 0;
    bool32 lineResizeAvailable = 0;
    std::shared_ptr<CBitmapHolder> texture;
    std::shared_ptr<CBitmapHolder> opaqueTexture;
    // How many canvas pixels one pixel of a tiled texture covers: above 1 when the design is
    // drawn larger (see ScaledParams). Never stored.
    float tileScale = 1.0f;

    // Member-wise copy of everything but `owner` and `lineResizeAvailable`; textures are shared.
    void CopyFrom(const CVLBrushInfo& other);
    // Same kind and same colours (or the very same texture holder).
    bool IsSame(const CVLBrushInfo& other) const;

    // The gradient settings beyond two colours that the owner record keeps for this fill; null
    // for a fill without a record (it draws the classic gradient).
    CVLGradientExtra* GradientExtra();
    const CVLGradientExtra* GradientExtra() const;
    // The gradient's stops as drawn: those of GradientExtra, or the classic two, with the first
    // and last colours taken from gradientColor1 and gradientColor2.
    std::vector<CVLGradientExtra::Stop> GradientStops() const;
    // Sets the stops (2 to kMaxStops, positions valid): the classic colours take the first and
    // last, and stops that say no more than the classic fields are not kept. False, changing
    // nothing, for invalid stops or a fill without a record and more than the classic two.
    bool SetGradientStops(const std::vector<CVLGradientExtra::Stop>& stops);

    // A brush whose pattern covers the rectangle (0, 0, size) moved by `offset` in the drawing
    // frame; `xScale` is the horizontal scale of that frame (the record's aspect for glyphs).
    CVLBrush CreateBrush(CVLSizeF size, CVLPointF offset, float xScale);
    // True when the passes give the brush one line's box, false when the whole block.
    bool UsesLineRect() const;
    // True when every colour the fill can draw is opaque.
    bool IsOpaque() const;

    void ReleaseTextures();
    // The texture pictures of one record together may hold 128 Mi pixels (512 MiB as 32-bit
    // pixels), whichever fills use them.
    static constexpr std::int64_t kMaxRecordTexturePixels = std::int64_t(1) << 27;
    // What the pictures of the record's other fills leave of kMaxRecordTexturePixels for this
    // fill's (all of it for a fill without a record).
    std::int64_t TexturePixelsLeft() const;
    // Loads `textureFile` into a new holder, refusing a picture larger than TexturePixelsLeft
    // before decoding it; on failure the fill turns solid and the outcome says why.
    CPictureLoad LoadTextureReporting();
    // LoadTextureReporting; true when it succeeded.
    bool LoadTexture() { return LoadTextureReporting().Ok(); }
    // Stores the fill into a storing archive or reads it from a loading one.
    void Serialize(CVLArchive& ar);
    // Makes this a texture fill of `file`, sharing `holder` when it holds a picture, otherwise
    // loading the file (and turning solid when that fails).
    void SetTexture(const std::u16string& file, std::shared_ptr<CBitmapHolder> holder = nullptr);
    // A 32 x 32 sample of the fill; translucent fills stay translucent.
    std::shared_ptr<CVLBitmap> MakeSwatch();

private:
    CVLBrush CreateTextureBrush(CVLSizeF size, CVLPointF offset, float xScale);
    CVLBrush CreateAngledGradientBrush(CVLSizeF size, CVLPointF offset, const CVLGradientExtra& g);

    // The colour as drawn: alpha forced to 0xff unless the fill may be translucent.
    ARGB Effective(ARGB c) const { return alphaAllowed ? c : WithOpaqueAlpha(c); }
};

}  // namespace vitrelle
