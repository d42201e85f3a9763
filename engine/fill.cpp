// SPDX-License-Identifier: MIT
#include "fill.h"

#include "gfx/handles.h"

namespace vitrelle {

// Fills the rectangle through a cairo context made for this one call, with the brush's pattern as
// source, then flushes the surface so that code reading its pixels directly sees the result.
void FillRectangle(CVLBitmap& target, const CVLBrush& brush, CVLRectF rect)
{
    cairo_pattern_t* pattern = brush.Pattern();
    if (target.Surface() == nullptr || pattern == nullptr)
        return;
    const gfx::CairoPtr cr(cairo_create(target.Surface()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_set_source(cr.get(), pattern);
    cairo_rectangle(cr.get(), rect.x, rect.y, rect.width, rect.height);
    cairo_fill(cr.get());
    cairo_surface_flush(target.Surface());
}

}  // namespace vitrelle
