// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <memory>
#include <optional>
#include <string_view>

namespace vitrelle {

// A design may be drawn from once to four times its size (fractions allowed): HiDPI screens and
// @2x companion files.
inline constexpr float kMinRenderScale = 1.0f;
inline constexpr float kMaxRenderScale = 4.0f;

// The scale `text` names ("2", "1.5"), when it is a number from kMinRenderScale to
// kMaxRenderScale.
std::optional<float> ParseRenderScale(std::string_view text);

// A copy of `params` that draws the same design `scale` times larger: every length in pixels or
// points grows by the scale (whole-pixel ones rounded to the nearest pixel), and tiled textures
// are drawn that much larger too, so that the design looks the same. Settings relative to the
// font (line spacing in per cent, letter spacing in thousandths of an em), angles, the stretch
// and the colours stay as they are. At scale 1 the copy is the record itself, field for field.
std::unique_ptr<CVLParams> ScaledParams(const CVLParams& params, float scale);

}  // namespace vitrelle
