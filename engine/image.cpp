// SPDX-License-Identifier: MIT
#include "image.h"

namespace vitrelle {

// Describes a bitmap's own pixels without copying them, so the view must not outlive the surface;
// no surface gives a default view.
CVLPixelView PixelsOf(const CVLBitmap& bitmap)
{
    CVLPixelView view;
    cairo_surface_t* surface = bitmap.Surface();
    if (surface == nullptr)
        return view;
    // Finishes cairo's pending drawing first, or the memory could lack it.
    cairo_surface_flush(surface);
    view.data = cairo_image_surface_get_data(surface);
    view.width = bitmap.Width();
    view.height = bitmap.Height();
    view.stride = cairo_image_surface_get_stride(surface);
    view.format = bitmap.PixelFormat();
    return view;
}

}  // namespace vitrelle
