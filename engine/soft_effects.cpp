// SPDX-License-Identifier: MIT
#include "soft_effects.h"

#include "gfx/blur.h"

#include <algorithm>

namespace vitrelle {

namespace {

// A transparent layer of the canvas's size, drawn by `draw` with the canvas's transform; null
// when no memory is left for it.
template <typename Draw>
std::shared_ptr<CVLBitmap> DrawLayer(const CVLCanvasFrame& frame, CVLBitmap::Format format, Draw draw)
{
    auto layer = CreateLayer(frame.canvas->Width(), frame.canvas->Height(), format);
    if (!layer->IsValid())
        return nullptr;
    CVLGraphics g(layer, frame.layouts);
    g.TranslateTransform(frame.originX, frame.originY);
    g.RotateTransform(frame.rotation);
    g.ScaleTransform(frame.aspect, 1.0f);
    draw(g);
    return layer;
}

void Grow(DecorationExtents& e, float reach, DecorationExtents from)
{
    e.left = std::max(e.left, from.left + reach);
    e.top = std::max(e.top, from.top + reach);
    e.right = std::max(e.right, from.right + reach);
    e.bottom = std::max(e.bottom, from.bottom + reach);
}

DecorationExtents OffsetSides(float x, float y)
{
    return {std::max(0.0f, -x), std::max(0.0f, -y), std::max(0.0f, x), std::max(0.0f, y)};
}

}  // namespace

int UsableBlurRadius(std::int32_t radius)
{
    return std::clamp(radius, 0, CVLExtraParams::kMaxBlurRadius);
}

DecorationExtents AddBlurReach(const CVLParams& p, DecorationExtents e)
{
    const DecorationExtents unblurred = e;
    const bool outlined = p.style == CVLParams::kOutline || p.style == CVLParams::kOutline2;
    const bool shadowed = p.style == CVLParams::kShadow || p.style == CVLParams::kShadow2;
    if (p.extra.HasGlow())
        // The glow grows from the outlines where the style has them, from the glyphs otherwise.
        Grow(e, float(BlurReach(UsableBlurRadius(p.extra.glowRadius))), outlined ? unblurred : DecorationExtents{});
    if (shadowed && p.extra.shadowBlur > 0)
        Grow(e, float(BlurReach(UsableBlurRadius(p.extra.shadowBlur))), OffsetSides(p.shadowOffsetX, p.shadowOffsetY));
    if (p.style == CVLParams::kShadow2 && p.extra.shadow2Blur > 0)
        Grow(e, float(BlurReach(UsableBlurRadius(p.extra.shadow2Blur))),
             OffsetSides(p.shadow2OffsetX, p.shadow2OffsetY));
    return e;
}

void DrawShadowPass(CVLGraphics& g, const CVLCanvasFrame& frame, CVLParams& p, const CVLTextBlock& block, int kind)
{
    const int radius = UsableBlurRadius(kind == 2 ? p.extra.shadow2Blur : p.extra.shadowBlur);
    if (radius == 0) {
        DrawFillPass(g, p, block, kind);
        return;
    }
    CVLBrushInfo& fill = kind == 2 ? p.shadow2Fill : p.shadowFill;
    CLayerColour colour;
    if (fill.fillType == CVLBrushInfo::kSolid) {
        // One colour: its shape is drawn opaque and only the coverage blurred.
        colour = {true, fill.alphaAllowed ? fill.color : WithOpaqueAlpha(fill.color), false};
    }
    const ARGB stored = fill.color;
    if (colour.solid)
        fill.color = WithOpaqueAlpha(stored);
    // One colour is drawn as coverage alone (where glyphs overlap their coverage adds up).
    const auto format = colour.solid ? CVLBitmap::Format::A8 : CVLBitmap::Format::Argb32;
    auto layer = DrawLayer(frame, format, [&](CVLGraphics& lg) { DrawFillPass(lg, p, block, kind); });
    fill.color = stored;
    if (layer)
        BlurLayerOver(*frame.canvas, *layer, radius, colour);
}

void DrawGlowPass(const CVLCanvasFrame& frame, const CVLParams& p, const CVLTextBlock& block)
{
    if (!p.extra.HasGlow())
        return;
    // The glow's shapes are drawn opaque (overlapping copies stay one coverage); the colour comes
    // in, with its own opacity, once the coverage is blurred and spread.
    const ARGB opaque = WithOpaqueAlpha(p.extra.glowColor);
    CVLParams shapes;
    shapes.CopyFrom(p);
    shapes.outlineColor = shapes.outline2Color = opaque;
    // The shadow pass at no offset draws the glyphs' shapes, colour glyphs included, in one fill.
    shapes.shadowFill.fillType = CVLBrushInfo::kSolid;
    shapes.shadowFill.color = opaque;
    shapes.shadowOffsetX = shapes.shadowOffsetY = 0;
    // Glyphs alone are drawn as coverage; outlines (whose copies may be written into the layer's
    // words directly) on an ARGB layer.
    const bool outlined = p.style == CVLParams::kOutline || p.style == CVLParams::kOutline2;
    auto layer = DrawLayer(frame, outlined ? CVLBitmap::Format::Argb32 : CVLBitmap::Format::A8, [&](CVLGraphics& lg) {
        if (p.style == CVLParams::kOutline2)
            DrawOutline2Pass(lg, shapes, block);
        if (outlined)
            DrawOutlinePass(lg, shapes, block);
        DrawFillPass(lg, shapes, block, 1);
    });
    if (layer)
        BlurLayerOver(*frame.canvas, *layer, UsableBlurRadius(p.extra.glowRadius), {true, p.extra.glowColor, true});
}

}  // namespace vitrelle
