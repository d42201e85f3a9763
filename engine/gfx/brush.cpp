// SPDX-License-Identifier: MIT
#include "gfx/brush.h"

namespace vitrelle {

namespace {

// Builds Cairo patterns for the fills and keeps each brush's transform apart from them, in a
// matrix that reaches the pattern only when Pattern is called. The factories pass their raw
// pattern through Own, which destroys one in an error state and returns null, so a failed brush
// reports IsValid as false. The transform calls change the matrix alone.
std::shared_ptr<cairo_pattern_t> Own(cairo_pattern_t* p)
{
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return nullptr;
    }
    return std::shared_ptr<cairo_pattern_t>(p, cairo_pattern_destroy);
}

void AddStop(cairo_pattern_t* p, double offset, ARGB c)
{
    cairo_pattern_add_color_stop_rgba(p, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                                      AlphaOf(c) / 255.0);
}

}  // namespace

CVLBrush::CVLBrush() : CVLBrush(Solid(0)) {}

CVLBrush::CVLBrush(Kind kind) : kind_(kind)
{
    cairo_matrix_init_identity(&brushToFrame_);
}

CVLBrush CVLBrush::Solid(ARGB c)
{
    CVLBrush b{Kind::Solid};
    b.pattern_ =
        Own(cairo_pattern_create_rgba(RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0));
    return b;
}

CVLBrush CVLBrush::LinearGradient(CVLRectF rect, ARGB first, ARGB second, GradientMode mode)
{
    CVLBrush b{Kind::LinearGradient};
    // Only one end coordinate moves: a horizontal gradient over x 10, width 40 runs from 10 to 50
    // at constant y.
    const double x1 = rect.x + (mode == GradientMode::Horizontal ? rect.width : 0.0);
    const double y1 = rect.y + (mode == GradientMode::Vertical ? rect.height : 0.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(rect.x, rect.y, x1, y1);
    AddStop(p, 0.0, first);
    AddStop(p, 1.0, second);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Checked last because a pattern keeps its first error, so one test covers creation and both
    // stops.
    b.pattern_ = Own(p);
    return b;
}

CVLBrush CVLBrush::LinearGradient(CVLPointF start, CVLPointF end, std::span<const GradientStop> stops)
{
    CVLBrush b{Kind::LinearGradient};
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (const auto& stop : stops)
        AddStop(p, stop.offset, stop.color);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    b.pattern_ = Own(p);
    return b;
}

CVLBrush CVLBrush::Texture(std::shared_ptr<CVLBitmap> image)
{
    CVLBrush b{Kind::Texture};
    if (!image || !image->IsValid()) {
        b.pattern_ = nullptr;
        return b;
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image->Surface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    b.pattern_ = Own(p);
    b.image_ = std::move(image);
    return b;
}

void CVLBrush::TranslateTransform(float dx, float dy)
{
    cairo_matrix_t op;
    cairo_matrix_init_translate(&op, dx, dy);
    // Cairo applies the first factor first, so the newest operation meets the point before older
    // ones: after a translation by 10 and then a scale by 2, x = 3 goes to 6, then 16.
    cairo_matrix_multiply(&brushToFrame_, &op, &brushToFrame_);
}

void CVLBrush::ScaleTransform(float sx, float sy)
{
    cairo_matrix_t op;
    cairo_matrix_init_scale(&op, sx, sy);
    cairo_matrix_multiply(&brushToFrame_, &op, &brushToFrame_);
}

cairo_pattern_t* CVLBrush::Pattern() const
{
    if (!pattern_)
        return nullptr;
    // Cairo wants the map from frame to pattern: under a scale of 2, frame x = 10 samples pattern
    // x = 5.
    cairo_matrix_t inverse = brushToFrame_;
    // A degenerate transform (a zero scale) has no inverse: such a brush draws nothing.
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Copies of a brush share this pattern but not the matrix, so it is set anew on each call.
    cairo_pattern_set_matrix(pattern_.get(), &inverse);
    return pattern_.get();
}

}  // namespace vitrelle
