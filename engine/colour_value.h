// SPDX-License-Identifier: MIT
#pragma once

// The engine's small value types for its callers: colours as 0xAARRGGBB (ARGB, not premultiplied)
// with their channel helpers, and points, sizes and rectangles in pixels.
#include "gfx/gfx_types.h"
