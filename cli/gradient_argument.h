// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <string>
#include <string_view>

namespace vitrelle {

// The forms of a gradient, for --help and the messages.
inline constexpr std::string_view kGradientForms =
    "gradient:COLOR1,COLOR2[,...][@ANGLE][,line|whole] with 2 to 8 colours, each optionally"
    " followed by its position (\"red 0%,blue 40%\")";

// Reads what follows "gradient:" in `text` into `fill`: colours (evenly spaced unless a
// position in per cent follows one), an optional angle in degrees clockwise after "@" (0 runs
// from top to bottom) and the span (each line, or the whole block). An empty result means
// success; otherwise it says what is wrong and `fill` is unchanged.
std::string ParseGradientArgument(std::string_view text, CVLBrushInfo& fill);

}  // namespace vitrelle
