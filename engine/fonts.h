// SPDX-License-Identifier: MIT
#pragma once

// The font families the engine can draw with: InstalledFontFamilies, IsFontFamilyInstalled, the
// family drawn in place of a missing one (ResolveFamily), font files used without installing them
// (AddFontFile) and the fonts made from them (see gfx/font.h).
#include "gfx/font.h"
