// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

namespace vitrelle {

class CVLBrushInfo;

// A colour (0xAARRGGBB) in words for screen readers: "#RRGGBB", with its opacity when it is
// translucent.
QString DescribeColour(std::uint32_t colour);
// A fill in words: its colour, its gradient's two colours, or that it is a texture.
QString DescribeFill(const CVLBrushInfo& fill);

}  // namespace vitrelle
