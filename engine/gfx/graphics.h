// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"
#include "gfx/brush.h"
#include "gfx/font.h"
#include "gfx/gfx_types.h"
#include "gfx/handles.h"
#include "gfx/layout_cache.h"
#include "gfx/string_format.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {

// How DrawStringCopies calls were drawn, counted per call: combined in one step by their union
// coverage (united) or with the exact steps of drawing them one by one (combined), or copy by
// copy (combining switched off, a translucent colour, or copies that are not whole-pixel shifts
// of each other). A call with no copies or nothing to lay out counts in none.
struct CVLCopyCounts {
    std::uint64_t combined = 0;
    std::uint64_t oneByOne = 0;
    std::uint64_t united = 0;
    // United calls whose table of sums started in 32 bits (one coverage per pixel, few enough
    // copies per rectangle of shifts).
    std::uint64_t narrowSums = 0;
    // Of those, calls whose shifts span few enough columns to read sums down the raster's
    // columns instead of a table of the whole raster.
    std::uint64_t columnSums = 0;

    CVLCopyCounts& operator+=(const CVLCopyCounts& other)
    {
        combined += other.combined;
        oneByOne += other.oneByOne;
        united += other.united;
        narrowSums += other.narrowSums;
        columnSums += other.columnSums;
        return *this;
    }
};

// What DrawString does with colour glyphs (emoji): paint them in their own colours, as the glyph
// fill does, or show only their shape in the brush, as shadows and outlines do.
enum class CVLColourGlyphs { OwnColours, Shape };

// One line of a block for DrawRoundOutline: its text and its layout rectangle in the drawing frame.
struct CVLPlacedLine {
    std::u16string_view text;
    CVLRectF layout;
};

// A drawing context on a bitmap: a world transform built by prepending operations (so the last
// operation given is applied to a point first), a text rendering hint, and the drawing calls the
// engine needs. Failures are recorded in LastStatus() and otherwise ignored.
class CVLGraphics {
public:
    // Lines are laid out through `layouts`, which may be shared with other graphics (and kept
    // between drawings); without one the graphics keeps its own. On a coverage (A8) bitmap shapes
    // add up, capped at full coverage, instead of lying over each other: Cairo has a fast path
    // for that alone on one-byte pixels.
    explicit CVLGraphics(std::shared_ptr<CVLBitmap> target, std::shared_ptr<CLayoutCache> layouts = nullptr);
    ~CVLGraphics();
    CVLGraphics(const CVLGraphics&) = delete;
    CVLGraphics& operator=(const CVLGraphics&) = delete;

    bool IsValid() const { return cr_ != nullptr; }
    CVLStatus LastStatus() const { return status_; }

    void SetTextRenderingHint(CVLTextHint hint) { hint_ = hint; }
    CVLTextHint TextRenderingHint() const { return hint_; }

    // Saves the transform and the text hint; Restore brings back the state of that Save and
    // discards any saved after it.
    int Save();
    void Restore(int state);

    void TranslateTransform(float dx, float dy);
    void RotateTransform(float degrees);  // positive angles turn clockwise on screen
    void ScaleTransform(float sx, float sy);

    void FillRectangle(const CVLBrush& brush, CVLRectF rect);

    // The logical box of `text` laid out with `font` and `format`, in the drawing frame's units:
    // width along the line and height across it, or for a vertical format the column's
    // thickness as width and its length as height.
    // With `ink`, also where the glyphs' ink lies for the text drawn into a rectangle of exactly
    // that size at (0, 0) with near alignment: italics, swashes and stacked marks reach outside
    // the logical box.
    CVLSizeF MeasureString(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format,
                           CVLRectF* ink = nullptr);
    // Draws `text` up to its first NUL into `layout`, placed by the format's alignment. A
    // vertical format runs the text top to bottom (CJK upright, Latin sideways) in a column at
    // the right edge of the rectangle, aligned along its height. Colour glyphs are drawn as
    // `colourGlyphs` says; other glyphs always take the brush.
    void DrawString(std::u16string_view text, const CVLFont& font, CVLRectF layout, const CVLStringFormat& format,
                    const CVLBrush& brush, CVLColourGlyphs colourGlyphs = CVLColourGlyphs::OwnColours);

    // Draws `text` once at each offset of `offsets` (in the drawing frame, added to the
    // rectangle's corner) with one solid colour: the picture of calling DrawString for each
    // offset in turn, colour glyphs by their shape alone. Where the copies of an opaque colour
    // land on whole-pixel shifts of each other the line is rasterised once and the colour is
    // drawn once with the copies' union coverage (within 1 per channel of the exact union, where
    // drawing copy by copy rounds at every copy), or with SetCopyUnion(false) combined with the
    // exact steps of the copy-by-copy drawing; otherwise they are drawn one by one.
    void DrawStringCopies(std::u16string_view text, const CVLFont& font, CVLRectF layout, const CVLStringFormat& format,
                          ARGB color, const std::vector<CVLPointF>& offsets);
    // Paints `color` over every canvas point within `reach` device pixels of the ink of `lines`
    // (each placed as DrawString places it; colour glyphs by their shape), antialiased, in one
    // step for all of them: a round outline, the same whatever the frame's turn or stretch, at a
    // cost that follows the pixels around the ink and not the reach. A negative reach paints
    // nothing. Defined in round_outline.cpp.
    void DrawRoundOutline(const std::vector<CVLPlacedLine>& lines, const CVLFont& font, const CVLStringFormat& format,
                          ARGB color, float reach);
    // Whether DrawStringCopies may combine copies (on by default); off draws each copy, the
    // reference the combined path is checked against.
    void SetCombineCopies(bool combine) { combineCopies_ = combine; }
    // Whether combined copies are drawn by their union coverage (on by default) or with the exact
    // steps of drawing them one by one.
    void SetCopyUnion(bool unite) { copyUnion_ = unite; }
    // Which way the DrawStringCopies calls on this graphics went so far.
    const CVLCopyCounts& CopyCounts() const { return copyCounts_; }
    // How many times a line with colour glyphs was drawn on this graphics through its shape: each
    // copy drawn one by one counts, combined copies once. Lines without colour glyphs never are.
    std::uint64_t ShapeMasks() const { return shapeMasks_; }

private:
    // `shapeOnly`: the layout without the colours of marked-up spans (see CLayoutCache::Get).
    PangoLayout* PrepareString(std::u16string_view& text, const CVLFont& font, const CVLStringFormat& format,
                               PangoRectangle* ink, PangoRectangle& logical, bool shapeOnly);
    // Moves the origin of `cr` to where the layout's first line starts for `rect` and `format`
    // (turning it for vertical writing); the caller saves and restores the state around it.
    static void PlaceLayout(cairo_t* cr, const PangoRectangle& logical, CVLRectF rect, const CVLStringFormat& format);
    bool CombineCopies(PangoLayout* layout, const PangoRectangle& ink, const PangoRectangle& logical, CVLRectF rect,
                       const CVLStringFormat& format, ARGB color, const std::vector<CVLPointF>& offsets);

    std::shared_ptr<CVLBitmap> target_;
    gfx::CairoPtr cr_;

    std::shared_ptr<CLayoutCache> layouts_;
    CVLTextHint hint_ = CVLTextHint::AntiAlias;
    std::vector<CVLTextHint> savedHints_;
    CVLStatus status_ = CVLStatus::Ok;
    bool combineCopies_ = true;
    bool copyUnion_ = true;
    CVLCopyCounts copyCounts_;
    std::uint64_t shapeMasks_ = 0;
};

}  // namespace vitrelle
