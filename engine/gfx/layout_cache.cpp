// SPDX-License-Identifier: MIT
#include "gfx/layout_cache.h"

#include "gfx/rich_text.h"
#include "text/utf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace vitrelle {

namespace {

// Lays out text with Pango and keeps the results, so that measuring, wrapping and drawing the same
// text can share one layout. Every request ends in LookupEntry, which compares the full key and
// builds a missing layout with SetTextAndAttributes. Wrap first looks for lines stored with the
// wrapping layout; otherwise FindPieces reads the line starts from Pango, using WrapRanges for
// text without markup. Layouts and entries belong to the cache, and a later lookup may replace
// them, so callers must not hold on to them across lookups.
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

// Needs i below the size of the text. The length is tested before text[i + 1] is read, so a high
// surrogate at the very end counts as unpaired.
bool IsPairAt(std::u16string_view text, std::size_t i)
{
    return text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] < 0xE000;
}

char32_t CharacterAt(std::u16string_view text, std::size_t i)
{
    // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is
    // returned as it stands.
    if (IsPairAt(text, i))
        return 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    return text[i];
}

// Steps back over a whole surrogate pair, so a break moved with it does not split one. Needs i to
// be at least 1, as 0 would wrap around.
std::size_t PreviousCharacter(std::u16string_view text, std::size_t i)
{
    return i >= 2 && IsPairAt(text, i - 2) ? i - 2 : i - 1;
}

// Whether a line may end before text[i]: not before a closing mark, a small kana or the like,
// and not after an opening bracket (the Unicode line breaking classes that carry these rules).
bool BreakAllowed(std::u16string_view text, std::size_t i)
{
    // The character after the break is judged first, then the one before it. This needs i to be at
    // least 1 and inside the text.
    switch (g_unichar_break_type(gunichar(CharacterAt(text, i)))) {
        case G_UNICODE_BREAK_CLOSE_PUNCTUATION:
        case G_UNICODE_BREAK_CLOSE_PARANTHESIS:
        case G_UNICODE_BREAK_EXCLAMATION:
        case G_UNICODE_BREAK_INFIX_SEPARATOR:
        case G_UNICODE_BREAK_NON_STARTER:
        case G_UNICODE_BREAK_CONDITIONAL_JAPANESE_STARTER:
            return false;
        default:
            break;
    }
    return g_unichar_break_type(gunichar(CharacterAt(text, PreviousCharacter(text, i)))) !=
           G_UNICODE_BREAK_OPEN_PUNCTUATION;
}

// The end of a wrapped line without the spaces it breaks at.
std::size_t TrimmedEnd(std::u16string_view text, std::size_t from, std::size_t to)
{
    // A range of nothing but spaces shrinks to an empty one at `from`; WrapRanges drops such a
    // range.
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t' || text[to - 1] == u'\u3000'))
        --to;
    return to;
}

}  // namespace

PangoContext* CLayoutCache::ContextFor(bool vertical, CVLTextHint hint)
{
    // The address returned is that of the Pango object itself, so it stays good when contexts_
    // grows. Cache entries keep it as the part of their key that stands for direction and hint.
    for (const CContext& c : contexts_)
        if (c.vertical == vertical && c.hint == hint)
            return c.context.get();
    gfx::PangoContextPtr context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    // Han characters are shared between languages; the language tag steers font choice and glyph
    // forms towards Japanese.
    pango_context_set_language(context.get(), pango_language_from_string("ja"));
    if (vertical) {
        // Text runs along the layout's x axis, drawn turned a quarter clockwise: CJK stays
        // upright and Latin lies on its side. HarfBuzz applies the vertical glyph forms.
        pango_context_set_base_gravity(context.get(), PANGO_GRAVITY_EAST);
        pango_context_set_gravity_hint(context.get(), PANGO_GRAVITY_HINT_NATURAL);
    } else {
        pango_context_set_base_gravity(context.get(), PANGO_GRAVITY_SOUTH);
    }
    // Pango copies the options, so the temporary may be destroyed at the end of this statement.
    pango_cairo_context_set_font_options(context.get(), FontOptionsFor(hint).get());
    gfx::InstallShapeRenderer(context.get());
    contexts_.push_back({vertical, hint, std::move(context)});
    return contexts_.back().context.get();
}

PangoLayout* CLayoutCache::Get(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format,
                               CVLTextHint hint, bool shapeOnly)
{
    // A width of -1 tells Pango not to wrap, which makes the anyCharacter setting irrelevant, so
    // it is fixed to false to avoid duplicate entries.
    return Lookup(text, font, format, hint, -1, false, shapeOnly);
}

std::vector<std::u16string> CLayoutCache::Wrap(std::u16string_view text, const CVLFont& font,
                                               const CVLStringFormat& format, CVLTextHint hint, float width,
                                               bool anyCharacter)
{
    // The lines of a text once wrapped are kept with its wrapping layout: a keystroke wraps one
    // line anew.
    const double units = std::clamp(double(width) * PANGO_SCALE, 1.0, double(std::numeric_limits<int>::max()));
    // The key uses the same width in Pango units as the lookups made while finding the pieces, so
    // the lines are stored with the very layout that was wrapped. Callers get a copy, which a
    // later replacement of the entry cannot touch.
    if (const CEntry& known = LookupEntry(text, font, format, hint, int(units), anyCharacter, false); known.pieces)
        return *known.pieces;
    std::vector<std::u16string> pieces = FindPieces(text, font, format, hint, width, anyCharacter);
    // Looked up again: finding the pieces may have laid out other texts in the meantime.
    LookupEntry(text, font, format, hint, int(units), anyCharacter, false).pieces = pieces;
    return pieces;
}

std::vector<std::u16string> CLayoutCache::FindPieces(std::u16string_view text, const CVLFont& font,
                                                     const CVLStringFormat& format, CVLTextHint hint, float width,
                                                     bool anyCharacter)
{
    std::vector<std::u16string> lines;
    if (format.markup) {
        // Pieces of the laid-out text, each a line that keeps the markup around it.
        const double units = std::clamp(double(width) * PANGO_SCALE, 1.0, double(std::numeric_limits<int>::max()));
        PangoLayout* layout = Lookup(text, font, format, hint, int(units), anyCharacter);
        // A text that fits on one line is returned whole, with its trailing spaces.
        if (pango_layout_get_line_count(layout) <= 1)
            return {std::u16string(text)};
        // This view points into the layout's own text, so no other lookup may come before the loop
        // below is done. Line starts are byte offsets into this text, not into the marked-up
        // source.
        const std::string_view laidOut = pango_layout_get_text(layout);
        std::vector<std::size_t> starts;
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
            starts.push_back(std::size_t(static_cast<const PangoLayoutLine*>(l->data)->start_index));
        // The end of the text closes the list, so line k spans starts[k] to starts[k + 1]. For
        // starts 0, 6 and 11 there are two lines, and k = 1 is the last because 1 + 2 == 3.
        starts.push_back(laidOut.size());
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            const bool last = k + 2 == starts.size();
            std::size_t to = starts[k + 1];
            while (!last && to > starts[k]) {
                // Trimming works on UTF-8 bytes here, where an ideographic space takes three, so
                // TrimmedEnd cannot be used.
                if (laidOut[to - 1] == ' ' || laidOut[to - 1] == '\t')
                    --to;
                else if (to - starts[k] >= 3 && laidOut.substr(to - 3, 3) == "\xE3\x80\x80")  // U+3000
                    to -= 3;
                else
                    break;
            }
            // A middle line made only of spaces disappears, but the last line is kept even when
            // empty.
            if (to > starts[k] || last)
                lines.push_back(gfx::RichPiece(text, starts[k], to));
        }
        return lines;
    }
    for (const auto& [from, to] : WrapRanges(text, font, format, hint, width, anyCharacter))
        lines.emplace_back(text.substr(from, to - from));
    return lines;
}

// Returns half-open ranges of UTF-16 units, in order. The spaces trimmed at breaks belong to no
// range, so neighbouring ranges need not touch.
std::vector<std::pair<std::size_t, std::size_t>> CLayoutCache::WrapRanges(std::u16string_view text, const CVLFont& font,
                                                                          const CVLStringFormat& format,
                                                                          CVLTextHint hint, float width,
                                                                          bool anyCharacter)
{
    // Pango counts 1024 units to a pixel, so a width of 100 becomes 102400. The lower limit of 1
    // keeps a zero or negative width from turning into Pango's "no wrapping", and the upper one
    // keeps the conversion to int in range.
    const double units = std::clamp(double(width) * PANGO_SCALE, 1.0, double(std::numeric_limits<int>::max()));
    PangoLayout* layout = Lookup(text, font, format, hint, int(units), anyCharacter);
    if (pango_layout_get_line_count(layout) <= 1)
        return {{0, text.size()}};
    // Byte offsets in the layout's UTF-8 to positions in `text`: every UTF-16 unit maps to the
    // bytes of what it becomes (a pair to four bytes, a lone surrogate or NUL to U+FFFD).
    std::vector<std::size_t> unitAt;
    // For an a, an é and an emoji pair the table reads 0, 1 1, 2 2 2 2, followed by the end
    // position 4.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::size_t bytes = c < 0x80 && c != 0 ? 1 : c < 0x800 && c != 0 ? 2 : 3;
        const bool pair = IsPairAt(text, i);
        if (pair)
            bytes = 4;
        unitAt.insert(unitAt.end(), bytes, i);
        // The low half of the pair is already covered by the four bytes entered for its first
        // unit.
        if (pair)
            ++i;
    }
    // The extra entry maps the offset just past the last byte, and it keeps the table from being
    // empty for the lookup below.
    unitAt.push_back(text.size());
    auto unit = [&](int byte) { return unitAt[std::min(std::size_t(std::max(byte, 0)), unitAt.size() - 1)]; };
    std::vector<std::size_t> starts;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
        starts.push_back(unit(static_cast<const PangoLayoutLine*>(l->data)->start_index));
    // From here on the layout is no longer read, so the recursive wrapping below may replace its
    // cache entry.
    starts.push_back(text.size());

    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::size_t from = starts[k];
        std::size_t next = starts[k + 1];
        if (anyCharacter && k + 2 < starts.size()) {
            // Breaking between any two characters still keeps closing marks and small kana off
            // the start of a line and opening brackets off its end: the break moves back, and
            // what follows is wrapped again from there.
            std::size_t moved = next;
            // Testing moved > from first guarantees that there is a character before the position
            // on each step.
            while (moved > from && !BreakAllowed(text, moved))
                moved = PreviousCharacter(text, moved);
            // If no allowed break is left in the line, Pango's own break stands, since moving to
            // `from` would leave an empty line and make no progress.
            if (moved > from && moved != next) {
                ranges.emplace_back(from, TrimmedEnd(text, from, moved));
                // If a break at 10 moves back to 9, the text from 9 on is wrapped as a text of its
                // own, and a range 0 to 4 found there becomes 9 to 13. The remaining starts no
                // longer apply, hence the return. The recursion ends because the rest is shorter
                // each time.
                for (auto [f, t] : WrapRanges(text.substr(moved), font, format, hint, width, anyCharacter))
                    ranges.emplace_back(f + moved, t + moved);
                return ranges;
            }
        }
        const bool last = k + 2 == starts.size();
        const std::size_t to = last ? next : TrimmedEnd(text, from, next);
        // The last range is kept even when empty, so the result has at least one range.
        if (to > from || last)
            ranges.emplace_back(from, to);
    }
    return ranges;
}

CLayoutCache::CEntry& CLayoutCache::LookupEntry(std::u16string_view text, const CVLFont& font,
                                                const CVLStringFormat& format, CVLTextHint hint, int width,
                                                bool anyCharacter, bool shapeOnly)
{
    // Only spans have colours of their own.
    shapeOnly = shapeOnly && format.markup;
    PangoContext* context = ContextFor(format.IsVertical(), hint);
    // Each lookup takes a new, higher number, which makes lastUse an order of use.
    ++clock_;
    const std::size_t textHash = std::hash<std::u16string_view>()(text);
    // The hash rejects most other texts cheaply, but the text is still compared in full because
    // hashes can collide. The style is a key of its own because underline and strikeout are not
    // part of a Pango font description.
    for (CEntry& e : entries_)
        if (e.textHash == textHash && e.context == context && e.style == font.Style() && e.width == width &&
            e.anyCharacter == anyCharacter && e.shapeOnly == shapeOnly && e.text == text && e.format == format &&
            pango_font_description_equal(e.font.get(), font.Description())) {
            e.lastUse = clock_;
            return e;
        }

    gfx::LayoutPtr layout(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), font.Description());
    pango_layout_set_width(layout.get(), width);
    // Word wrapping still breaks inside a word that is too long for a line by itself.
    if (width >= 0)
        pango_layout_set_wrap(layout.get(), anyCharacter ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    // This aligns the lines of one layout with each other; placing the whole box in a rectangle is
    // left to the drawing code.
    pango_layout_set_alignment(layout.get(), format.alignment == CVLStringFormat::Center ? PANGO_ALIGN_CENTER
                                             : format.alignment == CVLStringFormat::Far  ? PANGO_ALIGN_RIGHT
                                                                                         : PANGO_ALIGN_LEFT);
    SetTextAndAttributes(layout.get(), text, font, format, hint, width, shapeOnly);
    // The entry copies the text and the font description, so it does not depend on how long the
    // caller's objects live. Its pieces start out empty and are filled in by Wrap.
    CEntry entry{std::move(layout),
                 context,
                 std::u16string(text),
                 textHash,
                 gfx::FontDescriptionPtr(pango_font_description_copy(font.Description())),
                 font.Style(),
                 format,
                 width,
                 anyCharacter,
                 shapeOnly,
                 clock_,
                 std::nullopt};
    if (entries_.size() < kCapacity) {
        entries_.push_back(std::move(entry));
        return entries_.back();
    }
    // When the cache is full, the entry unused for longest is overwritten in place. Its layout is
    // released with it, which ends the life of pointers to it given out earlier.
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const CEntry& a, const CEntry& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(entry);
    return *oldest;
}

void CLayoutCache::SetTextAndAttributes(PangoLayout* layout, std::u16string_view text, const CVLFont& font,
                                        const CVLStringFormat& format, CVLTextHint hint, int width, bool shapeOnly)
{
    const std::string utf8 = ToUtf8ForDisplay(text);
    gfx::CRichLine rich;
    if (format.markup || format.tcyDigits > 0) {
        gfx::CRichLineRequest request;
        request.utf8 = utf8;
        request.markup = format.markup;
        request.tcyDigits = format.tcyDigits;
        request.vertical = format.IsVertical();
        request.font = font.Description();
        // For a horizontal format both requests yield the same context.
        request.lineContext = ContextFor(format.IsVertical(), hint);
        request.horizontalContext = ContextFor(false, hint);
        rich = gfx::BuildRichLine(request);
    } else {
        rich.text = utf8;
    }
    // The length is passed explicitly, and Pango copies the text, so the local strings may go.
    pango_layout_set_text(layout, rich.text.data(), static_cast<int>(rich.text.size()));
    // Plain text without wrapping needs no attribute list. Any positive width does, because
    // hyphens have to be switched off.
    if (!rich.attrs && !(font.Style() & (kFontStyleUnderline | kFontStyleStrikeout)) && format.letterSpacing == 0 &&
        width < 0)
        return;
    gfx::AttrListPtr attrs(pango_attr_list_new());
    // The lines found are drawn without a hyphen, so none may take room at a break.
    if (width >= 0)
        pango_attr_list_insert(attrs.get(), pango_attr_insert_hyphens_new(FALSE));
    if (font.Style() & kFontStyleUnderline)
        pango_attr_list_insert(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.Style() & kFontStyleStrikeout)
        pango_attr_list_insert(attrs.get(), pango_attr_strikethrough_new(TRUE));
    if (format.letterSpacing != 0) {
        // Thousandths of the em (the font's pixel size) in Pango units.
        const double em = double(font.PixelSize()) * PANGO_SCALE;
        // With a 20 pixel em and a spacing of 50, this is 20480 * 50 / 1000 = 1024 units, or one
        // pixel. A negative spacing pulls the letters together.
        pango_attr_list_insert(attrs.get(),
                               pango_attr_letter_spacing_new(int(std::lround(em * format.letterSpacing / 1000.0))));
    }
    if (rich.attrs) {
        // Colours have to go before the splice, which copies the line's attributes into the final
        // list.
        if (shapeOnly)
            gfx::RemoveColourAttributes(rich.attrs.get());
        // The line's own attributes take precedence over the record's where they overlap.
        pango_attr_list_splice(attrs.get(), rich.attrs.get(), 0, 0);
    }
    // The layout takes its own reference to the list, so releasing the local one is harmless.
    pango_layout_set_attributes(layout, attrs.get());
}

}  // namespace vitrelle
