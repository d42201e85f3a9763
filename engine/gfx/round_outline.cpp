// SPDX-License-Identifier: MIT
// Round outlines: the lines' coverage rasterised once on the canvas's pixel grid (the whole
// transform applied, so the outline does not turn with the text), grown by a Euclidean distance
// transform and painted through as a mask.
#include "gfx/coverage_paint.h"
#include "gfx/distance.h"
#include "gfx/graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace vitrelle {

namespace {

// Pixels of margin around the ink's box: Cairo draws each glyph at its origin rounded to a whole
// pixel, and antialiasing reaches a little further.
constexpr double kInkMargin = 2;
// The most pixels the raster around the ink may have (each costs about six bytes).
constexpr double kMaxRasterPixels = double(std::int64_t(1) << 27);

// The most pixels a raster may have to be drawn in 32 bits (four bytes each, kept between calls).
constexpr std::size_t kWideRasterPixels = std::size_t(1) << 22;

// Memory kept by the drawing thread between outlines, so that a render does not pay for fresh
// pages every time; a very large one is let go after use.
class CRoundScratch {
public:
    std::uint8_t* Coverage(std::size_t count) { return Get(coverage_, count); }
    std::uint8_t* Grown(std::size_t count) { return Get(grown_, count); }
    std::uint32_t* Wide(std::size_t count) { return Get(wide_, count); }
    void Trim()
    {
        if (coverage_.size() + grown_.size() + 4 * wide_.size() > (std::size_t(1) << 24)) {
            coverage_ = {};
            grown_ = {};
            wide_ = {};
        }
    }

private:
    template <typename T>
    static T* Get(std::vector<T>& buffer, std::size_t count)
    {
        if (buffer.size() < count) {
            try {
                buffer.resize(count);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return buffer.data();
    }
    std::vector<std::uint8_t> coverage_;
    std::vector<std::uint8_t> grown_;
    std::vector<std::uint32_t> wide_;
};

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
    // Glyphs drawn onto one byte a pixel take a much slower path in the compositor than onto 32
    // bits: a raster of moderate size is drawn in 32 bits and its alpha taken from it.
    // Only the ink's box within the raster holds glyphs: it alone is drawn, with a margin of
    // twice the raster's for glyphs that reach a little past their ink.
    const int boxLeft = int(std::clamp(std::floor(lo[0]) - 2 * kInkMargin - x0, 0.0, double(width)));
    const int boxTop = int(std::clamp(std::floor(lo[1]) - 2 * kInkMargin - y0, 0.0, double(height)));
    const int boxRight = int(std::clamp(std::ceil(hi[0]) + 2 * kInkMargin - x0, double(boxLeft), double(width)));
    const int boxBottom = int(std::clamp(std::ceil(hi[1]) + 2 * kInkMargin - y0, double(boxTop), double(height)));
    const int boxW = boxRight - boxLeft;
    const int boxH = boxBottom - boxTop;
    const std::size_t boxPixels = std::size_t(boxW) * std::size_t(boxH);
    const bool wide = boxPixels <= kWideRasterPixels;
    const int byteStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    thread_local CRoundScratch scratch;
    std::uint8_t* coverage = scratch.Coverage(std::size_t(byteStride) * std::size_t(height));
    std::uint8_t* grown = scratch.Grown(std::size_t(byteStride) * std::size_t(height));
    std::uint32_t* wideData = wide ? scratch.Wide(std::max<std::size_t>(boxPixels, 1)) : nullptr;
    if (coverage == nullptr || grown == nullptr || (wide && wideData == nullptr)) {
        status_ = CVLStatus::OutOfMemory;
        return;
    }
    std::fill_n(coverage, std::size_t(byteStride) * std::size_t(height), std::uint8_t(0));
    if (boxW > 0 && boxH > 0) {
        // The box's top-left pixel of the raster, wherever it is drawn.
        std::uint8_t* boxBytes = coverage + std::ptrdiff_t(boxTop) * byteStride + boxLeft;
        gfx::SurfacePtr raster(
            wide ? cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(wideData), CAIRO_FORMAT_ARGB32,
                                                       boxW, boxH, boxW * 4)
                 : cairo_image_surface_create_for_data(coverage, CAIRO_FORMAT_A8, width, height, byteStride));
        if (cairo_surface_status(raster.get()) != CAIRO_STATUS_SUCCESS) {
            status_ = CVLStatus::OutOfMemory;
            return;
        }
        if (wide)
            std::fill_n(wideData, boxPixels, 0u);
        {
            gfx::CairoPtr rcr(cairo_create(raster.get()));
            cairo_set_source_rgba(rcr.get(), 1, 1, 1, 1);
            cairo_matrix_t toRaster;
            cairo_matrix_init_translate(&toRaster, -x0 - (wide ? boxLeft : 0), -y0 - (wide ? boxTop : 0));
            for (const CPlacedLayout& p : placed) {
                cairo_matrix_t matrix;
                cairo_matrix_multiply(&matrix, &p.matrix, &toRaster);
                cairo_set_matrix(rcr.get(), &matrix);
                cairo_move_to(rcr.get(), 0, 0);
                pango_cairo_show_layout(rcr.get(), p.layout);
            }
        }
        cairo_surface_flush(raster.get());
        if (wide)
            for (int y = 0; y < boxH; ++y) {
                const std::uint32_t* in = wideData + std::size_t(y) * std::size_t(boxW);
                std::uint8_t* out = boxBytes + std::ptrdiff_t(y) * byteStride;
                for (int x = 0; x < boxW; ++x)
                    out[x] = std::uint8_t(in[x] >> 24);
            }
    }
    gfx::GrowCoverage(coverage, byteStride, width, height, reach, grown, byteStride);

    cairo_t* cr = cr_.get();
    cairo_save(cr);
    cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                          AlphaOf(color) / 255.0);
    gfx::PaintThroughCoverage(cr, grown, byteStride, width, height, x0, y0);
    cairo_restore(cr);
    scratch.Trim();
}

}  // namespace vitrelle
