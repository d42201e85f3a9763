#pragma once

// The font families the engine can draw with: InstalledFontFamilies, IsFontFamilyInstalled and the
// fonts made from them (see gfx/font.h).
#include "gfx/font.h"
