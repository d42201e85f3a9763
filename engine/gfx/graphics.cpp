#include "gfx/graphics.h"

#include "text/utf.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace vitrelle {

namespace {

gfx::FontOptionsPtr FontOptionsFor(CVLTextHint hint)
{
    gfx::FontOptionsPtr options(cairo_font_options_create());
    // Glyph positions never depend on the hint, so measuring and drawing always agree.
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    switch (hint) {
        case CVLTextHint::AntiAliasGridFit:
            cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_FULL);
            break;
        case CVLTextHint::ClearTypeGridFit:
            cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_SUBPIXEL);
            cairo_font_options_set_subpixel_order(options.get(), CAIRO_SUBPIXEL_ORDER_RGB);
            cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_FULL);
            break;
        case CVLTextHint::AntiAlias:
        default:
            cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
            break;
    }
    return options;
}

}  // namespace

CVLGraphics::CVLGraphics(std::shared_ptr<CVLBitmap> target) : target_(std::move(target))
{
    if (!target_ || !target_->IsValid()) {
        status_ = CVLStatus::WrongState;
        return;
    }
    cr_.reset(cairo_create(target_->Surface()));
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
        cr_.reset();
        status_ = CVLStatus::OutOfMemory;
        return;
    }
    pango_.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    pango_context_set_language(pango_.get(), pango_language_from_string("ja"));
    pango_context_set_base_gravity(pango_.get(), PANGO_GRAVITY_SOUTH);
}

PangoContext* CVLGraphics::ContextFor(const CVLStringFormat& format)
{
    if (!format.IsVertical())
        return pango_.get();
    if (!pangoVertical_) {
        pangoVertical_.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        pango_context_set_language(pangoVertical_.get(), pango_language_from_string("ja"));
        // Text runs along the layout's x axis, drawn turned a quarter clockwise: CJK stays
        // upright and Latin lies on its side. HarfBuzz applies the vertical glyph forms.
        pango_context_set_base_gravity(pangoVertical_.get(), PANGO_GRAVITY_EAST);
        pango_context_set_gravity_hint(pangoVertical_.get(), PANGO_GRAVITY_HINT_NATURAL);
        appliedHintVertical_.reset();
    }
    return pangoVertical_.get();
}

CVLGraphics::~CVLGraphics()
{
    if (target_ && target_->IsValid())
        cairo_surface_flush(target_->Surface());
}

int CVLGraphics::Save()
{
    savedHints_.push_back(hint_);
    if (cr_)
        cairo_save(cr_.get());
    return static_cast<int>(savedHints_.size());
}

void CVLGraphics::Restore(int state)
{
    if (state < 1 || state > static_cast<int>(savedHints_.size())) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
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
    cairo_fill(cr_.get());
}

void CVLGraphics::ApplyFontOptions(PangoContext* context, CVLTextHint hint)
{
    std::optional<CVLTextHint>& applied = context == pango_.get() ? appliedHint_ : appliedHintVertical_;
    if (applied == hint)
        return;
    auto options = FontOptionsFor(hint);
    pango_cairo_context_set_font_options(context, options.get());
    applied = hint;
}

PangoLayout* CVLGraphics::LayoutFor(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format)
{
    if (layout_ && layoutText_ == text && layoutStyle_ == font.Style() && layoutFormat_ == format &&
        pango_font_description_equal(layoutFont_.get(), font.Description()))
        return layout_.get();

    PangoContext* context = ContextFor(format);
    ApplyFontOptions(context, hint_);
    layout_.reset(pango_layout_new(context));
    const std::string utf8 = ToUtf8ForDisplay(text);
    pango_layout_set_text(layout_.get(), utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_font_description(layout_.get(), font.Description());
    pango_layout_set_width(layout_.get(), -1);
    pango_layout_set_alignment(layout_.get(), format.alignment == CVLStringFormat::Center ? PANGO_ALIGN_CENTER
                                              : format.alignment == CVLStringFormat::Far  ? PANGO_ALIGN_RIGHT
                                                                                          : PANGO_ALIGN_LEFT);
    if (font.Style() & (kFontStyleUnderline | kFontStyleStrikeout)) {
        gfx::AttrListPtr attrs(pango_attr_list_new());
        if (font.Style() & kFontStyleUnderline)
            pango_attr_list_insert(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.Style() & kFontStyleStrikeout)
            pango_attr_list_insert(attrs.get(), pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout_.get(), attrs.get());
    }
    layoutText_.assign(text);
    layoutFont_.reset(pango_font_description_copy(font.Description()));
    layoutStyle_ = font.Style();
    layoutFormat_ = format;
    return layout_.get();
}

CVLSizeF CVLGraphics::MeasureString(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format)
{
    if (!cr_ || !font.IsValid()) {
        status_ = font.IsValid() ? CVLStatus::WrongState : CVLStatus::FontFailed;
        return {};
    }
    ApplyFontOptions(ContextFor(format), hint_);
    PangoLayout* layout = LayoutFor(text, font, format);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const float along = float(logical.width) / PANGO_SCALE;
    const float across = float(logical.height) / PANGO_SCALE;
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
        cairo_translate(cr, double(rect.x) + rect.width, double(rect.y) + shift);
        cairo_rotate(cr, std::numbers::pi / 2);
        cairo_translate(cr, -double(logical.x) / PANGO_SCALE, -double(logical.y) / PANGO_SCALE);
    } else {
        cairo_translate(cr, rect.x + shift - double(logical.x) / PANGO_SCALE, rect.y - double(logical.y) / PANGO_SCALE);
    }
    cairo_move_to(cr, 0, 0);
}

PangoLayout* CVLGraphics::PrepareString(std::u16string_view& text, const CVLFont& font, const CVLStringFormat& format,
                                        PangoRectangle* ink, PangoRectangle& logical)
{
    if (!cr_ || !font.IsValid()) {
        status_ = font.IsValid() ? CVLStatus::WrongState : CVLStatus::FontFailed;
        return nullptr;
    }
    if (const auto nul = text.find(u'\0'); nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    ApplyFontOptions(ContextFor(format), hint_);
    PangoLayout* layout = LayoutFor(text, font, format);
    pango_layout_get_extents(layout, ink, &logical);
    return layout;
}

void CVLGraphics::DrawString(std::u16string_view text, const CVLFont& font, CVLRectF rect,
                             const CVLStringFormat& format, const CVLBrush& brush)
{
    cairo_pattern_t* pattern = brush.Pattern();
    if (pattern == nullptr) {
        status_ = CVLStatus::InvalidParameter;
        return;
    }
    PangoRectangle logical;
    PangoLayout* layout = PrepareString(text, font, format, nullptr, logical);
    if (layout == nullptr)
        return;
    // The brush lies in the frame of the call, whatever turn the column takes below.
    cairo_set_source(cr_.get(), pattern);
    cairo_save(cr_.get());
    PlaceLayout(cr_.get(), logical, rect, format);
    pango_cairo_show_layout(cr_.get(), layout);
    cairo_restore(cr_.get());
    cairo_new_path(cr_.get());
}

}  // namespace vitrelle
