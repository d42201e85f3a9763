// SPDX-License-Identifier: MIT
// Round outlines: the lines' coverage rasterised once on the canvas's pixel grid (the whole
// transform applied, so the outline does not turn with the text), grown by a Euclidean distance
// transform and painted through as a mask.
#include "gfx/distance.h"
#include "gfx/graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrelle {

namespace {

// Pixels of margin around the ink's box: Cairo draws each glyph at its origin rounded to a whole
// pixel, and antialiasing reaches a little further.
constexpr double kInkMargin = 2;
// The most pixels the raster around the ink may have (each costs about six bytes).
constexpr double kMaxRasterPixels = double(std::int64_t(1) << 27);

struct CPlacedLayout {
    PangoLayout* layout;
    cairo_matrix_t matrix;
};

}  // namespace

void CVLGraphics::DrawRoundOutline(const std::vector<CVLPlacedLine>& lines, const CVLFont& font,
                                   const CVLStringFormat& format, ARGB color, float reach)
{
    if (!(reach >= 0) || lines.empty())
        return;
    std::vector<CPlacedLayout> placed;
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (const CVLPlacedLine& line : lines) {
        std::u16string_view text = line.text;
        PangoRectangle ink;
        PangoRectangle logical;
        PangoLayout* layout = PrepareString(text, font, format, &ink, logical, true);
        if (layout == nullptr)
            return;
        if (ink.width <= 0 || ink.height <= 0)
            continue;
        cairo_t* cr = cr_.get();
        cairo_save(cr);
        PlaceLayout(cr, logical, line.layout, format);
        for (int corner = 0; corner < 4; ++corner) {
            double x = double(ink.x + ((corner & 1) ? ink.width : 0)) / PANGO_SCALE;
            double y = double(ink.y + ((corner & 2) ? ink.height : 0)) / PANGO_SCALE;
            cairo_user_to_device(cr, &x, &y);
            lo[0] = std::min(lo[0], x);
            lo[1] = std::min(lo[1], y);
            hi[0] = std::max(hi[0], x);
            hi[1] = std::max(hi[1], y);
        }
        CPlacedLayout& p = placed.emplace_back();
        p.layout = layout;
        cairo_get_matrix(cr, &p.matrix);
        cairo_restore(cr);
        cairo_new_path(cr);
    }
    if (placed.empty())
        return;
    if (!(std::isfinite(lo[0]) && std::isfinite(lo[1]) && std::isfinite(hi[0]) && std::isfinite(hi[1]))) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
    // Ink off the canvas still matters where its outline reaches onto it: the raster is the ink's
    // box grown by the reach, within the canvas grown by as much.
    const double grow = std::ceil(double(reach)) + kInkMargin;
    const double canvasW = target_->Width();
    const double canvasH = target_->Height();
    const double left = std::max(std::floor(lo[0]) - grow, -grow);
    const double top = std::max(std::floor(lo[1]) - grow, -grow);
    const double right = std::min(std::ceil(hi[0]) + grow, canvasW + grow);
    const double bottom = std::min(std::ceil(hi[1]) + grow, canvasH + grow);
    if (!(left < right && top < bottom) || right <= 0 || bottom <= 0 || left >= canvasW || top >= canvasH)
        return;
    if ((right - left) * (bottom - top) > kMaxRasterPixels) {
        status_ = CVLStatus::OutOfMemory;
        return;
    }
    const int x0 = int(left);
    const int y0 = int(top);
    const int width = int(right - left);
    const int height = int(bottom - top);

    // The lines' coverage: colour glyphs leave their alpha, how much of each pixel they cover.
    gfx::SurfacePtr raster(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    gfx::SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) {
        status_ = CVLStatus::OutOfMemory;
        return;
    }
    {
        gfx::CairoPtr rcr(cairo_create(raster.get()));
        cairo_set_source_rgba(rcr.get(), 1, 1, 1, 1);
        cairo_matrix_t toRaster;
        cairo_matrix_init_translate(&toRaster, -x0, -y0);
        for (const CPlacedLayout& p : placed) {
            cairo_matrix_t matrix;
            cairo_matrix_multiply(&matrix, &p.matrix, &toRaster);
            cairo_set_matrix(rcr.get(), &matrix);
            cairo_move_to(rcr.get(), 0, 0);
            pango_cairo_show_layout(rcr.get(), p.layout);
        }
    }
    cairo_surface_flush(raster.get());
    cairo_surface_flush(mask.get());
    gfx::GrowCoverage(cairo_image_surface_get_data(raster.get()), cairo_image_surface_get_stride(raster.get()), width,
                      height, reach, cairo_image_surface_get_data(mask.get()),
                      cairo_image_surface_get_stride(mask.get()));
    cairo_surface_mark_dirty(mask.get());
    raster.reset();

    cairo_t* cr = cr_.get();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                          AlphaOf(color) / 255.0);
    cairo_mask_surface(cr, mask.get(), x0, y0);
    cairo_restore(cr);
}

}  // namespace vitrelle
