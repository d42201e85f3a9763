// SPDX-License-Identifier: MIT
#pragma once

// Encoding a bitmap as PNG bytes: EncodePng with the CVLPngOptions presets (see gfx/png_writer.h).
#include "gfx/png_writer.h"
#include "image.h"
