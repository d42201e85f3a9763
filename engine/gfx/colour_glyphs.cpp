// SPDX-License-Identifier: MIT
#include "gfx/colour_glyphs.h"

#include "gfx/rich_text.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrelle::gfx {

namespace {

// Pixels of margin around the ink: Cairo draws each glyph at its origin rounded to a whole pixel,
// and antialiasing reaches a little further.
constexpr int kInkMargin = 2;
// The most pixels a line's mask may have in colour; a larger one has alpha only.
constexpr double kLargestColourGroup = double(1 << 20);

bool FontHasColour(PangoFont* font)
{
    static const GQuark quark = g_quark_from_static_string("vitrelle-colour-glyphs");
    // 1 without colour glyphs, 2 with; 0 (nothing stored) not yet asked.
    if (const auto known = GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(font), quark)); known != 0)
        return known == 2;
    bool colour = false;
    if (PANGO_IS_CAIRO_FONT(font)) {
        cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
        if (scaled != nullptr && cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
            if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled)) {
                colour = FT_HAS_COLOR(face);
                cairo_ft_scaled_font_unlock_face(scaled);
            }
        }
    }
    g_object_set_qdata(G_OBJECT(font), quark, GINT_TO_POINTER(colour ? 2 : 1));
    return colour;
}

}  // namespace

bool HasColourGlyphs(PangoLayout* layout)
{
    for (GSList* line = pango_layout_get_lines_readonly(layout); line != nullptr; line = line->next)
        for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run != nullptr; run = run->next) {
            const PangoAnalysis& analysis = static_cast<PangoGlyphItem*>(run->data)->item->analysis;
            if (analysis.font != nullptr && FontHasColour(analysis.font))
                return true;
            // Cells across a column and ruby units draw layouts of their own.
            for (GSList* a = analysis.extra_attrs; a != nullptr; a = a->next)
                if (UnitHasColourGlyphs(static_cast<const PangoAttribute*>(a->data)))
                    return true;
        }
    return false;
}

void ShowLayoutShape(cairo_t* cr, PangoLayout* layout, const PangoRectangle& ink)
{
    if (ink.width <= 0 || ink.height <= 0)
        return;
    double x0 = 0;
    double y0 = 0;
    cairo_get_current_point(cr, &x0, &y0);
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (int corner = 0; corner < 4; ++corner) {
        double x = x0 + double(ink.x + ((corner & 1) ? ink.width : 0)) / PANGO_SCALE;
        double y = y0 + double(ink.y + ((corner & 2) ? ink.height : 0)) / PANGO_SCALE;
        cairo_user_to_device(cr, &x, &y);
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    }
    if (!(std::isfinite(lo[0]) && std::isfinite(lo[1]) && std::isfinite(hi[0]) && std::isfinite(hi[1])))
        return;

    // The group is as large as the clip: keep it to the line where it can be seen, on whole
    // pixels so that the clip itself leaves every pixel as it is.
    cairo_matrix_t placed;
    cairo_get_matrix(cr, &placed);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double seen[4];
    cairo_clip_extents(cr, &seen[0], &seen[1], &seen[2], &seen[3]);
    const double left = std::max(std::floor(lo[0]) - kInkMargin, std::floor(seen[0]));
    const double top = std::max(std::floor(lo[1]) - kInkMargin, std::floor(seen[1]));
    const double right = std::min(std::ceil(hi[0]) + kInkMargin, std::ceil(seen[2]));
    const double bottom = std::min(std::ceil(hi[1]) + kInkMargin, std::ceil(seen[3]));
    if (!(left < right && top < bottom)) {
        cairo_restore(cr);
        return;
    }
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_set_matrix(cr, &placed);
    // The mask takes only the group's alpha: colour glyphs leave their coverage there, and the
    // other glyphs, drawn in opaque white, theirs. Pixman draws glyphs into a colour surface
    // faster than into an alpha-only one, which takes a quarter of the memory for a huge line.
    const bool huge = (right - left) * (bottom - top) > kLargestColourGroup;
    cairo_push_group_with_content(cr, huge ? CAIRO_CONTENT_ALPHA : CAIRO_CONTENT_COLOR_ALPHA);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x0, y0);
    pango_cairo_show_layout(cr, layout);
    PatternPtr shape(cairo_pop_group(cr));
    cairo_mask(cr, shape.get());
    cairo_restore(cr);
}

}  // namespace vitrelle::gfx
