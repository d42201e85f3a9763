// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"

#include <functional>
#include <string>

namespace vitrelle::test {

// The smallest box holding every pixel that matches; empty() when none does.
struct CInkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

CInkBox FindInk(const CVLBitmap& bitmap, const std::function<bool(ARGB)>& matches);

// Colour tests used by the probes.
bool IsOpaque(ARGB c);
bool IsNear(ARGB c, ARGB expected, int tolerance);

// Writes the bitmap as `name`.png into the build folder's failed-images folder (never the
// current folder) and returns the path, so that a failing pixel test leaves a picture to look
// at. Call it only for a comparison that failed.
std::string SaveForInspection(const CVLBitmap& bitmap, const std::string& name);

}  // namespace vitrelle::test
