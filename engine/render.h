// SPDX-License-Identifier: MIT
#pragma once

#include "font_cache.h"
#include "gfx/bitmap.h"
#include "gfx/canvas_pool.h"
#include "gfx/graphics.h"
#include "markup.h"
#include "params.h"
#include "passes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vitrelle {

// What a caller keeps between renderings: the measuring surface and the font cache.
class CVLRenderContext {
public:
    CVLRenderContext();
    CVLRenderContext(const CVLRenderContext&) = delete;
    CVLRenderContext& operator=(const CVLRenderContext&) = delete;

    // Draw every outline copy one by one instead of combining them: the reference drawing the
    // combined outlines are tested against, and otherwise slower for the same picture.
    bool drawCopiesOneByOne = false;
    // Combine the copies with the exact steps of drawing them one by one (every antialiased rim
    // pixel stepped once per copy that touches it) instead of drawing the colour once with their
    // union coverage: slower, and the same picture as drawing them one by one.
    bool exactCopySteps = false;
    // The outline copies of every rendering through this context, added up by the way they were
    // drawn (see CVLGraphics::DrawStringCopies): tells which path a rendering took.
    CVLCopyCounts copyCounts;
    // Lines with colour glyphs drawn through their shape (shadows, outlines) in every rendering
    // through this context (see CVLGraphics::ShapeMasks).
    std::uint64_t shapeMasks = 0;
    // Where the canvases of the images rendered through this context take their memory, and give
    // it back when the image goes (none: fresh memory each time). For a caller that replaces one
    // image by the next, as an editor does after every keystroke.
    std::shared_ptr<CCanvasPool> canvases;

    // A 100 x 100 surface used for measuring only.
    CVLGraphics& Measuring() { return *measuring_; }
    CFontCache& FontCache() { return fontCache_; }
    // Lines laid out by earlier measuring and drawing: unchanged lines are not shaped again.
    const std::shared_ptr<CLayoutCache>& Layouts() const { return layouts_; }
    // CheckMarkup, with the answers for lines checked before kept: a keystroke changes one line.
    std::optional<CVLMarkupError> CheckMarkup(std::u16string_view text);

private:
    std::shared_ptr<CLayoutCache> layouts_;
    std::shared_ptr<CVLBitmap> measuringBitmap_;
    std::unique_ptr<CVLGraphics> measuring_;
    CFontCache fontCache_;
    std::unordered_map<std::u16string, std::optional<CVLMarkupError>> markupChecks_;
};

// The geometry of one rendering, for callers that want to know where the block went.
struct CVLRenderGeometry {
    float maxW = 0, maxH = 0, step = 0, W = 0, H = 0, Wu = 0, halfW = 0, halfH = 0;
    DecorationExtents extents;
    // How far the glyphs' ink reaches past the logical block on each side, in canvas pixels
    // before rotation (0 where the block covers it); the canvas grows by it.
    DecorationExtents inkOverhang;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    int width = 0, height = 0;       // canvas size in pixels
    float originX = 0, originY = 0;  // the rotation centre on the canvas
    // With a fixed canvas: whether the block (its rotated box with the margins) was larger than
    // the canvas, and how large it was at the font size tried last.
    bool doesNotFit = false;
    int neededWidth = 0, neededHeight = 0;
    float fontSize = 0;  // the font size drawn with (smaller than the record's when shrunk to fit)
    // With markup: what is wrong with it, when that is why there is no image.
    std::optional<CVLMarkupError> markupError;
};

// The text split at CR, LF and CR LF. An empty text has no lines; a final line break adds none.
std::vector<std::u16string> SplitLines(std::u16string_view text);

// Renders `text` (UTF-16) with `params` in the record's writing direction. Returns no image
// (null) for an empty text, a canvas under one pixel, a geometry that is not a number, or a
// direction other than horizontal or vertical, or markup with an error (geometry->markupError
// says where); returns a failed bitmap (IsValid() false) when
// the canvas is too large to make. The caller owns the image. `params` is not changed except
// for the opaque texture copies it caches.
std::shared_ptr<CVLBitmap> Render(CVLRenderContext& context, std::u16string_view text, CVLParams& params,
                                  CVLRenderGeometry* geometry = nullptr);
// Render drawing the design `scale` times larger (see ScaledParams): a canvas that follows the
// block is the scale-1 canvas times the scale, rounded to whole pixels, with the block where it
// lies at scale 1 times the scale, unless the larger block needs more room (glyphs are placed on
// whole pixels at each size, so a long line may need a few pixels more). Scale 1 is Render.
std::shared_ptr<CVLBitmap> RenderScaled(CVLRenderContext& context, std::u16string_view text, CVLParams& params,
                                        float scale, CVLRenderGeometry* geometry = nullptr);
// Vertical writing: every line a column, columns from right to left.
std::shared_ptr<CVLBitmap> RenderVertical(CVLRenderContext& context, std::u16string_view text, CVLParams& params,
                                          CVLRenderGeometry* geometry = nullptr);
// Horizontal writing: lines stacked top to bottom.
std::shared_ptr<CVLBitmap> RenderHorizontal(CVLRenderContext& context, std::u16string_view text, CVLParams& params,
                                            CVLRenderGeometry* geometry = nullptr);

}  // namespace vitrelle
