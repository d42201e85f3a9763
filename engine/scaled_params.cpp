// SPDX-License-Identifier: MIT
#include "scaled_params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vitrelle {

namespace {

// A whole number of pixels times the scale, to the nearest pixel, held in 32 bits.
std::int32_t ScaledPixels(std::int32_t value, float scale)
{
    const double scaled = std::round(double(value) * double(scale));
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp(scaled, kLow, kHigh));
}

}  // namespace

std::optional<float> ParseRenderScale(std::string_view text)
{
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < kMinRenderScale || value > kMaxRenderScale)
        return std::nullopt;
    return value;
}

std::unique_ptr<CVLParams> ScaledParams(const CVLParams& params, float scale)
{
    auto scaled = std::make_unique<CVLParams>();
    scaled->CopyFrom(params);
    if (scale == 1.0f)
        return scaled;
    CVLParams& p = *scaled;
    // Every length of the design. A setting added later that is a length in pixels or points
    // (blur and glow radii, round outline widths ...) belongs in this list, and nowhere else.
    p.fontSize *= scale;
    p.marginLeft = ScaledPixels(p.marginLeft, scale);
    p.marginTop = ScaledPixels(p.marginTop, scale);
    p.marginRight = ScaledPixels(p.marginRight, scale);
    p.marginBottom = ScaledPixels(p.marginBottom, scale);
    p.outlineWidth *= scale;
    p.outline2Width *= scale;
    p.shadowOffsetX *= scale;
    p.shadowOffsetY *= scale;
    p.shadow2OffsetX *= scale;
    p.shadow2OffsetY *= scale;
    p.extra.wrapWidth = ScaledPixels(p.extra.wrapWidth, scale);
    p.extra.canvasWidth = ScaledPixels(p.extra.canvasWidth, scale);
    p.extra.canvasHeight = ScaledPixels(p.extra.canvasHeight, scale);
    p.extra.shadowBlur = ScaledPixels(p.extra.shadowBlur, scale);
    p.extra.shadow2Blur = ScaledPixels(p.extra.shadow2Blur, scale);
    p.extra.glowRadius = ScaledPixels(p.extra.glowRadius, scale);
    for (CVLBrushInfo* fill : {&p.canvasFill, &p.textFill, &p.shadowFill, &p.shadow2Fill})
        fill->tileScale *= scale;
    return scaled;
}

}  // namespace vitrelle
