#include "gfx/layout_cache.h"

#include "text/utf.h"

#include <algorithm>
#include <cmath>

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

PangoContext* CLayoutCache::ContextFor(bool vertical, CVLTextHint hint)
{
    for (const CContext& c : contexts_)
        if (c.vertical == vertical && c.hint == hint)
            return c.context.get();
    gfx::PangoContextPtr context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    pango_context_set_language(context.get(), pango_language_from_string("ja"));
    if (vertical) {
        // Text runs along the layout's x axis, drawn turned a quarter clockwise: CJK stays
        // upright and Latin lies on its side. HarfBuzz applies the vertical glyph forms.
        pango_context_set_base_gravity(context.get(), PANGO_GRAVITY_EAST);
        pango_context_set_gravity_hint(context.get(), PANGO_GRAVITY_HINT_NATURAL);
    } else {
        pango_context_set_base_gravity(context.get(), PANGO_GRAVITY_SOUTH);
    }
    pango_cairo_context_set_font_options(context.get(), FontOptionsFor(hint).get());
    contexts_.push_back({vertical, hint, std::move(context)});
    return contexts_.back().context.get();
}

PangoLayout* CLayoutCache::Get(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format,
                               CVLTextHint hint)
{
    PangoContext* context = ContextFor(format.IsVertical(), hint);
    ++clock_;
    for (CEntry& e : entries_)
        if (e.context == context && e.style == font.Style() && e.text == text && e.format == format &&
            pango_font_description_equal(e.font.get(), font.Description())) {
            e.lastUse = clock_;
            return e.layout.get();
        }

    gfx::LayoutPtr layout(pango_layout_new(context));
    const std::string utf8 = ToUtf8ForDisplay(text);
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_font_description(layout.get(), font.Description());
    pango_layout_set_width(layout.get(), -1);
    pango_layout_set_alignment(layout.get(), format.alignment == CVLStringFormat::Center ? PANGO_ALIGN_CENTER
                                             : format.alignment == CVLStringFormat::Far  ? PANGO_ALIGN_RIGHT
                                                                                         : PANGO_ALIGN_LEFT);
    if ((font.Style() & (kFontStyleUnderline | kFontStyleStrikeout)) || format.letterSpacing != 0) {
        gfx::AttrListPtr attrs(pango_attr_list_new());
        if (font.Style() & kFontStyleUnderline)
            pango_attr_list_insert(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.Style() & kFontStyleStrikeout)
            pango_attr_list_insert(attrs.get(), pango_attr_strikethrough_new(TRUE));
        if (format.letterSpacing != 0) {
            // Thousandths of the em (the font's pixel size) in Pango units.
            const double em = double(font.PixelSize()) * PANGO_SCALE;
            pango_attr_list_insert(attrs.get(),
                                   pango_attr_letter_spacing_new(int(std::lround(em * format.letterSpacing / 1000.0))));
        }
        pango_layout_set_attributes(layout.get(), attrs.get());
    }
    CEntry entry{std::move(layout),
                 context,
                 std::u16string(text),
                 gfx::FontDescriptionPtr(pango_font_description_copy(font.Description())),
                 font.Style(),
                 format,
                 clock_};
    if (entries_.size() < kCapacity) {
        entries_.push_back(std::move(entry));
        return entries_.back().layout.get();
    }
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const CEntry& a, const CEntry& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(entry);
    return oldest->layout.get();
}

}  // namespace vitrelle
