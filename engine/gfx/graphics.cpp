// SPDX-License-Identifier: MIT
#include "gfx/graphics.h"

#include "gfx/colour_glyphs.h"
#include "text/utf.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace vitrelle {

// Draws filled rectangles and laid-out text on a bitmap through one Cairo context. Text is first
// turned into a Pango layout by the layout cache, then PlaceLayout moves and turns the frame so
// that the layout can be shown at the origin. When the bitmap is unusable or the context cannot be
// made, the context stays null; drawing and transform calls test for that before they touch Cairo.
// A failure is written to the status, and no method here sets it back to Ok.
CVLGraphics::CVLGraphics(std::shared_ptr<CVLBitmap> target, std::shared_ptr<CLayoutCache> layouts)
    : target_(std::move(target)), layouts_(layouts ? std::move(layouts) : std::make_shared<CLayoutCache>())
{
    if (!target_ || !target_->IsValid()) {
        status_ = CVLStatus::WrongState;
        return;
    }
    cr_.reset(cairo_create(target_->Surface()));
    // cairo_create hands back a context in an error state instead of null, so it is dropped here
    // and a null test is enough everywhere else.
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
        cr_.reset();
        status_ = CVLStatus::OutOfMemory;
        return;
    }
    if (target_->PixelFormat() == CVLBitmap::Format::A8)
        cairo_set_operator(cr_.get(), CAIRO_OPERATOR_ADD);
}

CVLGraphics::~CVLGraphics()
{
    // Flushing finishes pending drawing so that code reading the pixels directly sees it. This
    // runs while the context still exists, since members are destroyed after the body.
    if (target_ && target_->IsValid())
        cairo_surface_flush(target_->Surface());
}

int CVLGraphics::Save()
{
    // The hint is pushed even without a context, so the numbers handed out still match the stack.
    savedHints_.push_back(hint_);
    if (cr_)
        cairo_save(cr_.get());
    // The state is the new depth of the stack, counted from 1.
    return static_cast<int>(savedHints_.size());
}

void CVLGraphics::Restore(int state)
{
    if (state < 1 || state > static_cast<int>(savedHints_.size())) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
    // With three saved states, Restore(2) pops the third and then the second, leaving one. Each
    // pop is paired with a cairo_restore, which keeps both stacks equally deep.
    while (static_cast<int>(savedHints_.size()) >= state) {
        hint_ = savedHints_.back();
        savedHints_.pop_back();
        if (cr_)
            cairo_restore(cr_.get());
    }
}

void CVLGraphics::TranslateTransform(float dx, float dy)
{
    if (cr_)
        cairo_translate(cr_.get(), dx, dy);
}

void CVLGraphics::RotateTransform(float degrees)
{
    if (cr_)
        cairo_rotate(cr_.get(), double(degrees) * std::numbers::pi / 180.0);
}

void CVLGraphics::ScaleTransform(float sx, float sy)
{
    if (!cr_)
        return;
    // A zero scale would leave Cairo's context in an error state for good.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
    cairo_scale(cr_.get(), sx, sy);
}

void CVLGraphics::FillRectangle(const CVLBrush& brush, CVLRectF rect)
{
    if (!cr_)
        return;
    cairo_pattern_t* pattern = brush.Pattern();
    if (pattern == nullptr) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
    cairo_set_source(cr_.get(), pattern);
    cairo_rectangle(cr_.get(), rect.x, rect.y, rect.width, rect.height);
    // cairo_fill also clears the path, so the rectangle does not join the next shape.
    cairo_fill(cr_.get());
}

CVLSizeF CVLGraphics::MeasureString(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format,
                                    CVLRectF* ink)
{
    if (!cr_ || !font.IsValid()) {
        // An invalid font is reported as FontFailed even when the context is missing too.
        status_ = font.IsValid() ? CVLStatus::WrongState : CVLStatus::FontFailed;
        return {};
    }
    PangoLayout* layout = layouts_->Get(text, font, format, hint_);
    PangoRectangle logical;
    PangoRectangle inked;
    pango_layout_get_extents(layout, &inked, &logical);
    const float along = float(logical.width) / PANGO_SCALE;
    const float across = float(logical.height) / PANGO_SCALE;
    if (ink) {
        // In layout space, relative to the logical box; a column is that box turned a quarter
        // clockwise with its top edge on the right (as PlaceLayout draws it).
        const float u = float(inked.x - logical.x) / PANGO_SCALE;
        const float v = float(inked.y - logical.y) / PANGO_SCALE;
        const float w = float(inked.width) / PANGO_SCALE;
        // With across 20, u 2, v 3, w 50 and h 12, a column's ink lies at x 20 - 15 = 5, y 2, 12
        // wide and 50 high.
        const float h = float(inked.height) / PANGO_SCALE;
        *ink = format.IsVertical() ? CVLRectF{across - (v + h), u, h, w} : CVLRectF{u, v, w, h};
    }
    return format.IsVertical() ? CVLSizeF{across, along} : CVLSizeF{along, across};
}

void CVLGraphics::PlaceLayout(cairo_t* cr, const PangoRectangle& logical, CVLRectF rect, const CVLStringFormat& format)
{
    const double along = double(logical.width) / PANGO_SCALE;
    const double room = format.IsVertical() ? rect.height : rect.width;
    double shift = 0;
    if (format.alignment == CVLStringFormat::Center)
        shift = (room - along) / 2;
    else if (format.alignment == CVLStringFormat::Far)
        shift = room - along;
    if (format.IsVertical()) {
        // From the top right corner, the quarter turn makes the layout's x axis run down and its y
        // axis run left. The last translation acts on layout points first and brings the corner of
        // the logical box to the origin.
        cairo_translate(cr, double(rect.x) + rect.width, double(rect.y) + shift);
        cairo_rotate(cr, std::numbers::pi / 2);
        cairo_translate(cr, -double(logical.x) / PANGO_SCALE, -double(logical.y) / PANGO_SCALE);
    } else {
        cairo_translate(cr, rect.x + shift - double(logical.x) / PANGO_SCALE, rect.y - double(logical.y) / PANGO_SCALE);
    }
    // Pango shows a layout at the current point, so this has to be the origin just set up.
    cairo_move_to(cr, 0, 0);
}

PangoLayout* CVLGraphics::PrepareString(std::u16string_view& text, const CVLFont& font, const CVLStringFormat& format,
                                        PangoRectangle* ink, PangoRectangle& logical, bool shapeOnly)
{
    if (!cr_ || !font.IsValid()) {
        status_ = font.IsValid() ? CVLStatus::WrongState : CVLStatus::FontFailed;
        return nullptr;
    }
    // The caller's view is shortened as well, since `text` is a reference.
    if (const auto nul = text.find(u'\0'); nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    // The layout stays the cache's property, and a later lookup may replace it.
    PangoLayout* layout = layouts_->Get(text, font, format, hint_, shapeOnly);
    pango_layout_get_extents(layout, ink, &logical);
    return layout;
}

void CVLGraphics::DrawString(std::u16string_view text, const CVLFont& font, CVLRectF rect,
                             const CVLStringFormat& format, const CVLBrush& brush, CVLColourGlyphs colourGlyphs)
{
    cairo_pattern_t* pattern = brush.Pattern();
    if (pattern == nullptr) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
    PangoRectangle logical;
    PangoLayout* layout = PrepareString(text, font, format, nullptr, logical, colourGlyphs == CVLColourGlyphs::Shape);
    if (layout == nullptr)
        return;
    // The brush lies in the frame of the call, whatever turn the column takes below.
    cairo_set_source(cr_.get(), pattern);
    // The saved state undoes PlaceLayout's transform after the text is shown.
    cairo_save(cr_.get());
    PlaceLayout(cr_.get(), logical, rect, format);
    // Lines without colour glyphs are drawn directly, which the mask would only slow down.
    if (colourGlyphs == CVLColourGlyphs::Shape && gfx::HasColourGlyphs(layout)) {
        ++shapeMasks_;
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        gfx::ShowLayoutShape(cr_.get(), layout, ink);
    } else {
        pango_cairo_show_layout(cr_.get(), layout);
    }
    // The path is not part of the saved state, so the point set by PlaceLayout outlives the
    // restore and has to be cleared separately.
    cairo_restore(cr_.get());
    cairo_new_path(cr_.get());
}

}  // namespace vitrelle
