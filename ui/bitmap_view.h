// SPDX-License-Identifier: MIT
#pragma once

#include "image.h"

#include <QImage>

#include <memory>

namespace vitrelle {

// The one way the desktop program shows an engine bitmap: a QImage over the bitmap's own pixels,
// without a copy (Cairo's ARGB32 is QImage's premultiplied ARGB32 word for word, its RGB24 is
// RGB32). The image keeps the bitmap alive for as long as it or a copy of it exists; it is
// read-only, so painting into it detaches a copy. Null for a null or invalid bitmap.
QImage BitmapView(std::shared_ptr<const CVLBitmap> bitmap);

}  // namespace vitrelle
