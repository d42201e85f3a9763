// SPDX-License-Identifier: MIT
#include "render.h"

#include "render_stop.h"
#include "scaled_params.h"
#include "soft_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace vitrelle {

namespace {

// Steps shared by both writing directions: from the block's size to the canvas, its fill and
// the world transform. Returns false for no image.
bool PlanCanvas(const CVLParams& p, CVLRenderGeometry& geo)
{
    geo.extents = ComputeDecorationExtents(p);
    // Outlines and shadows grow from the ink, so its overhang adds to theirs.
    const DecorationExtents e{geo.extents.left + geo.inkOverhang.left, geo.extents.top + geo.inkOverhang.top,
                              geo.extents.right + geo.inkOverhang.right, geo.extents.bottom + geo.inkOverhang.bottom};
    const float xs[2] = {-(geo.halfW + e.left), geo.W - geo.halfW + e.right};
    const float ys[2] = {-(geo.halfH + e.top), geo.H - geo.halfH + e.bottom};
    const float theta = p.rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    bool first = true;
    for (float x : xs)
        for (float y : ys) {
            const float rx = x * c - y * s;
            const float ry = x * s + y * c;
            if (!std::isfinite(rx) || !std::isfinite(ry))
                return false;
            geo.minX = first ? rx : std::min(geo.minX, rx);
            geo.maxX = first ? rx : std::max(geo.maxX, rx);
            geo.minY = first ? ry : std::min(geo.minY, ry);
            geo.maxY = first ? ry : std::max(geo.maxY, ry);
            first = false;
        }
    // In double, so that margins near the 32-bit limits cannot overflow.
    const double width = double(p.marginLeft) + p.marginRight + std::ceil(-geo.minX) + std::ceil(geo.maxX);
    const double height = double(p.marginTop) + p.marginBottom + std::ceil(-geo.minY) + std::ceil(geo.maxY);
    if (!(width >= 1) || !(height >= 1))
        return false;
    // Anything larger cannot be made; one past the limit gives the failed bitmap.
    constexpr double kTooLarge = CVLBitmap::kMaxSide + 1.0;
    geo.width = static_cast<int>(std::min(width, kTooLarge));
    geo.height = static_cast<int>(std::min(height, kTooLarge));
    geo.originX = float(double(p.marginLeft) + std::ceil(-geo.minX));
    geo.originY = float(double(p.marginTop) + std::ceil(-geo.minY));
    if (!p.extra.HasFixedCanvas())
        return true;
    const int cw = p.extra.canvasWidth;
    const int ch = p.extra.canvasHeight;
    geo.neededWidth = geo.width;
    geo.neededHeight = geo.height;
    if (width > cw || height > ch) {
        geo.doesNotFit = true;
        return false;
    }
    // The spare room goes before the block in the share the place says: none, half or all.
    const int column = std::clamp(p.extra.place, 0, 8) % 3;
    const int row = std::clamp(p.extra.place, 0, 8) / 3;
    geo.originX += float(std::floor((cw - width) * column / 2.0));
    geo.originY += float(std::floor((ch - height) * row / 2.0));
    geo.width = cw;
    geo.height = ch;
    return true;
}

thread_local const std::atomic<bool>* renderStop = nullptr;

void DrawPasses(CVLGraphics& g, const CVLCanvasFrame& frame, CVLParams& p, const CVLTextBlock& block)
{
    // Each pass begins only while nobody has asked this thread's render to stop.
    const auto go = [] { return !CRenderStopScope::StopRequested(); };
    if (go())
        DrawGlowPass(frame, p, block);
    switch (p.style) {
        case CVLParams::kPlain:
            if (go())
                DrawFillPass(g, p, block, 0);
            break;
        case CVLParams::kOutline:
            if (go())
                DrawOutlinePass(g, p, block);
            if (go())
                DrawFillPass(g, p, block, 0);
            break;
        case CVLParams::kOutline2:
            if (go())
                DrawOutline2Pass(g, p, block);
            if (go())
                DrawOutlinePass(g, p, block);
            if (go())
                DrawFillPass(g, p, block, 0);
            break;
        case CVLParams::kShadow:
            if (go())
                DrawShadowPass(g, frame, p, block, 1);
            if (go())
                DrawFillPass(g, p, block, 0);
            break;
        case CVLParams::kShadow2:
            if (go())
                DrawShadowPass(g, frame, p, block, 2);
            if (go())
                DrawShadowPass(g, frame, p, block, 1);
            if (go())
                DrawFillPass(g, p, block, 0);
            break;
        default:
            break;  // the canvas alone
    }
}

// Makes the canvas, fills it, sets the world transform and draws the passes; the context counts
// how the outline copies and the lines with colour glyphs were drawn.
std::shared_ptr<CVLBitmap> Paint(CVLRenderContext& context, CVLParams& p, const CVLRenderGeometry& geo,
                                 const CVLTextBlock& block)
{
    auto bitmap = CVLBitmap::Create(geo.width, geo.height, CVLBitmap::Format::Argb32, context.canvases);
    if (!bitmap->IsValid())
        return bitmap;
    CVLGraphics g(bitmap, context.Layouts());
    g.SetCombineCopies(!context.drawCopiesOneByOne);
    g.SetCopyUnion(!context.exactCopySteps);
    const float w = float(geo.width);
    const float h = float(geo.height);
    g.FillRectangle(p.canvasFill.CreateBrush({w, h}, {0, 0}, 1.0f), {0, 0, w, h});
    g.TranslateTransform(geo.originX, geo.originY);
    g.RotateTransform(p.rotation);
    g.ScaleTransform(p.aspect, 1.0f);
    DrawPasses(g, {bitmap, context.Layouts(), geo.originX, geo.originY, p.rotation, p.aspect}, p, block);
    context.copyCounts += g.CopyCounts();
    context.shapeMasks += g.ShapeMasks();
    return bitmap;
}

// The outline copy loops run dx from -(w / a) in steps of 1 / a while dx < 1 / a + w / a. They
// end only when both bounds are finite and the steps go towards the end: with a negative aspect
// a loop that starts at all (w < -0.5) never ends.
bool OutlineLoopEnds(float w, float a)
{
    const float start = -(w / a);
    const float end = 1.0f / a + w / a;
    return std::isfinite(start) && std::isfinite(end) && (a > 0 || !(start < end));
}

// A rotation, stretch, outline width or shadow offset that is not a finite number (or an aspect
// of 0) leaves no block that could be placed: such a record renders no image. So does an outline
// whose copy loops would never end. An outline wider than kMaxOutlineWidth is refused too: its
// copies grow with the square of the width, and a stored record must not freeze the program. A
// round outline may reach kMaxRoundOutlineWidth.
bool GeometryUsable(const CVLParams& p)
{
    auto finite = [](std::initializer_list<float> values) {
        for (float v : values)
            if (!std::isfinite(v))
                return false;
        return true;
    };
    if (p.aspect == 0 || !finite({p.aspect, p.rotation}))
        return false;
    // A round outline costs what its pixels cost: it may be wider, and has no copy loops.
    const bool round1 = p.extra.outlineJoin == CVLExtraParams::kJoinRound;
    const bool round2 = p.extra.outline2Join == CVLExtraParams::kJoinRound;
    const auto within = [&p](float w, bool second) { return std::fabs(w) <= OutlineWidthLimit(p, second); };
    switch (p.style) {
        case CVLParams::kOutline:
            return finite({p.outlineWidth}) && within(p.outlineWidth, false) &&
                   (round1 || OutlineLoopEnds(p.outlineWidth, p.aspect));
        case CVLParams::kOutline2:
            return finite({p.outlineWidth, p.outline2Width}) && within(p.outlineWidth, false) &&
                   within(p.outline2Width, true) && (round1 || OutlineLoopEnds(p.outlineWidth, p.aspect)) &&
                   (round2 || OutlineLoopEnds(p.outlineWidth + p.outline2Width, p.aspect));
        case CVLParams::kShadow:
            return finite({p.shadowOffsetX, p.shadowOffsetY});
        case CVLParams::kShadow2:
            return finite({p.shadowOffsetX, p.shadowOffsetY, p.shadow2OffsetX, p.shadow2OffsetY});
        default:
            return true;
    }
}

// Font, format and lines of the text, each line measured, and the pitch: the spacing scales the
// tallest line, or in vertical writing the thickest column (a vertical box's width is the
// column's thickness, its height the column's length). False when there is nothing to place.
struct CLineExtents {
    CVLSizeF box;  // the logical box
    CVLRectF ink;  // the ink, relative to the box drawn near-aligned
};

bool MeasureBlock(CVLRenderContext& context, std::u16string_view text, const CVLParams& p, bool vertical,
                  CVLTextBlock& block, std::vector<CLineExtents>& extents)
{
    block.vertical = vertical;
    block.font = context.FontCache().GetFont(p.fontName, p.fontSize, p.FontStyleBits());
    block.format = p.MakeStringFormat();
    block.lines = SplitLines(text);
    if (block.lines.empty() || !GeometryUsable(p))
        return false;
    if (p.extra.wrapWidth > 0 && block.font->IsValid()) {
        // Wrapped lines are lines like any other from here on. The stretch widens lines only, so
        // a line is laid out that much narrower; it never lengthens a column.
        const float width = vertical ? float(p.extra.wrapWidth) : float(p.extra.wrapWidth) / std::fabs(p.aspect);
        // Plain text breaks in the text as typed (the pieces are positions in it), where a pair
        // of digits set across a cell takes about the room it takes sideways; marked-up text
        // breaks in its laid-out text, cells and all.
        CVLStringFormat wrapping = block.format;
        if (!wrapping.markup)
            wrapping.tcyDigits = 0;
        std::vector<std::u16string> wrapped;
        for (const auto& line : block.lines) {
            auto pieces = context.Layouts()->Wrap(line, *block.font, wrapping, ChooseTextHint(p), width,
                                                  p.extra.wrapMode == CVLExtraParams::kWrapChar);
            for (auto& piece : pieces)
                wrapped.push_back(std::move(piece));
        }
        block.lines = std::move(wrapped);
    }
    CVLGraphics& measuring = context.Measuring();
    // Measured with the hint the lines are drawn with (the sizes do not depend on it), so that
    // drawing finds them laid out already.
    measuring.SetTextRenderingHint(ChooseTextHint(p));
    extents.clear();
    for (const auto& line : block.lines) {
        CLineExtents& measured = extents.emplace_back();
        measured.box = measuring.MeasureString(line, *block.font, block.format, &measured.ink);
        block.maxW = std::max(block.maxW, measured.box.width);
        block.maxH = std::max(block.maxH, measured.box.height);
    }
    block.step = std::ceil(p.lineSpacing / 100.0f * (vertical ? block.maxW : block.maxH));
    if (!(block.step > 0))
        block.step = 0;
    return true;
}

// Where each line's ink lies once its box is placed in the block (lines at their pitch, columns
// from the right, each aligned along its length by the format), against the block of
// `blockW` × `blockH`: the overhang on each side, stretched by the aspect.
DecorationExtents InkOverhang(const CVLTextBlock& block, const std::vector<CLineExtents>& extents, float blockW,
                              float blockH, float aspect)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int j = 0; j < block.LineCount(); ++j) {
        const CLineExtents& line = extents[std::size_t(j)];
        if (!(line.ink.width > 0) || !(line.ink.height > 0))
            continue;  // nothing inked: spaces, an empty line
        const float along = block.vertical ? line.box.height : line.box.width;
        const float room = block.vertical ? block.maxH : block.maxW;
        float shift = 0;
        if (block.format.alignment == CVLStringFormat::Center)
            shift = (room - along) / 2;
        else if (block.format.alignment == CVLStringFormat::Far)
            shift = room - along;
        float x, y;
        if (block.vertical) {
            x = blockW - float(j) * block.step - line.box.width + line.ink.x;
            y = shift + line.ink.y;
        } else {
            x = shift + line.ink.x;
            y = float(j) * block.step + line.ink.y;
        }
        left = std::max(left, -x);
        top = std::max(top, -y);
        right = std::max(right, x + line.ink.width - blockW);
        bottom = std::max(bottom, y + line.ink.height - blockH);
    }
    // Cairo draws each glyph at its origin rounded to a whole pixel, which moves ink by up to half
    // a pixel from where Pango measures it; a side the ink overhangs gets that half pixel too.
    // Records only ever stretch by a positive factor; a stored negative one is taken by its size.
    const float a = std::fabs(aspect);
    auto pixels = [](float overhang) { return overhang > 0 ? overhang + 0.5f : 0.0f; };
    return {pixels(left * a), pixels(top), pixels(right * a), pixels(bottom)};
}

}  // namespace

CRenderStopScope::CRenderStopScope(const std::atomic<bool>& stop) : previous_(renderStop)
{
    renderStop = &stop;
}

CRenderStopScope::~CRenderStopScope()
{
    renderStop = previous_;
}

bool CRenderStopScope::StopRequested()
{
    return renderStop != nullptr && renderStop->load(std::memory_order_relaxed);
}

CVLRenderContext::CVLRenderContext()
    : layouts_(std::make_shared<CLayoutCache>()),
      measuringBitmap_(CVLBitmap::Create(100, 100)),
      measuring_(std::make_unique<CVLGraphics>(measuringBitmap_, layouts_))
{
}

std::optional<CVLMarkupError> CVLRenderContext::CheckMarkup(std::u16string_view text)
{
    // Enough for the lines of any text being edited; a new batch of texts starts afresh.
    constexpr std::size_t kMostLines = 4096;
    const std::vector<std::u16string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto known = markupChecks_.find(lines[i]);
        if (known == markupChecks_.end()) {
            if (markupChecks_.size() >= kMostLines)
                markupChecks_.clear();
            known = markupChecks_.emplace(lines[i], vitrelle::CheckMarkup(lines[i])).first;
        }
        if (known->second) {
            CVLMarkupError error = *known->second;
            error.line = int(i) + 1;
            return error;
        }
    }
    return std::nullopt;
}

std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    std::u16string current;
    bool pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(std::move(current));
            current.clear();
            pending = false;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current.push_back(c);
            pending = true;
        }
    }
    if (pending)
        lines.push_back(std::move(current));
    return lines;
}

namespace {

// Measures the block and places it on its canvas; false for no image (with a fixed canvas too
// small for the block, geo.doesNotFit says so).
bool PlanBlock(CVLRenderContext& context, std::u16string_view text, CVLParams& p, bool vertical, CVLTextBlock& block,
               CVLRenderGeometry& geo)
{
    geo = CVLRenderGeometry();
    geo.fontSize = p.fontSize;
    std::vector<CLineExtents> extents;
    if (!MeasureBlock(context, text, p, vertical, block, extents))
        return false;
    const int n = block.LineCount();
    geo.maxW = block.maxW;
    geo.maxH = block.maxH;
    geo.step = block.step;
    if (vertical) {
        block.Wu = float(n - 1) * block.step + block.maxW;
        block.H = block.maxH;
        geo.Wu = block.Wu;
        geo.W = block.Wu * p.aspect;
        geo.H = block.H;
        geo.halfW = std::floor(geo.W * 0.5f);
        geo.halfH = geo.H * 0.5f;  // not rounded, unlike horizontal writing
        geo.inkOverhang = InkOverhang(block, extents, block.Wu, block.maxH, p.aspect);
    } else {
        block.H = float(n - 1) * block.step + block.maxH;
        geo.H = block.H;
        geo.W = block.maxW * p.aspect;
        geo.halfW = std::floor(geo.W * 0.5f);
        geo.halfH = std::floor(geo.H * 0.5f);
        geo.inkOverhang = InkOverhang(block, extents, block.maxW, block.H, p.aspect);
    }
    if (!PlanCanvas(p, geo))
        return false;
    block.x0 = vertical ? (geo.W - geo.halfW) / p.aspect  // the block's right edge
                        : -(geo.halfW / p.aspect);
    block.y0 = -geo.halfH;
    return true;
}

// The largest font size in tenths of a point, below the record's, at which the block fits its
// canvas; 0 when none does. Fitting is taken to hold at every size below one that fits.
int LargestFittingSize(CVLRenderContext& context, std::u16string_view text, CVLParams& p, bool vertical)
{
    int low = 1;
    // Fonts stop growing at CVLFont::kMaxPixelSize, well under 100000 pt.
    int high = int(std::ceil(std::min(double(p.fontSize), 100000.0) * 10.0)) - 1;
    int best = 0;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        p.fontSize = float(mid) / 10.0f;
        CVLTextBlock block;
        CVLRenderGeometry geo;
        if (PlanBlock(context, text, p, vertical, block, geo)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return best;
}

// PlanBlock, and with a fixed canvas too small for the block and fit shrink, the largest font
// size at which the block fits. The record's font size is left as it was.
bool PlanFitted(CVLRenderContext& context, std::u16string_view text, CVLParams& p, bool vertical, CVLTextBlock& block,
                CVLRenderGeometry& geo)
{
    bool planned = PlanBlock(context, text, p, vertical, block, geo);
    if (!planned && geo.doesNotFit && p.extra.fit == CVLExtraParams::kFitShrink && p.fontSize > 0.1f &&
        !std::isnan(p.fontSize)) {
        const float requested = p.fontSize;
        if (const int tenths = LargestFittingSize(context, text, p, vertical); tenths > 0) {
            p.fontSize = float(tenths) / 10.0f;
            CVLTextBlock shrunk;
            CVLRenderGeometry shrunkGeo;
            planned = PlanBlock(context, text, p, vertical, shrunk, shrunkGeo);
            if (planned) {
                block = std::move(shrunk);
                geo = shrunkGeo;
            }
        }
        p.fontSize = requested;
    }
    return planned;
}

// With markup on, a text whose markup has an error is no image; the geometry says where.
bool MarkupFails(CVLRenderContext& context, std::u16string_view text, const CVLParams& p,
                 CVLRenderGeometry* geometryOut)
{
    if (!p.extra.markup)
        return false;
    auto error = context.CheckMarkup(text);
    if (!error)
        return false;
    if (geometryOut) {
        *geometryOut = CVLRenderGeometry();
        geometryOut->markupError = std::move(error);
    }
    return true;
}

std::shared_ptr<CVLBitmap> RenderBlock(CVLRenderContext& context, std::u16string_view text, CVLParams& p, bool vertical,
                                       CVLRenderGeometry* geometryOut)
{
    if (MarkupFails(context, text, p, geometryOut))
        return nullptr;
    CVLTextBlock block;
    CVLRenderGeometry geo;
    const bool planned = PlanFitted(context, text, p, vertical, block, geo);
    if (geometryOut)
        *geometryOut = geo;
    if (!planned)
        return nullptr;
    return Paint(context, p, geo, block);
}

// One side of a canvas that follows the block, drawn `scale` times larger: the side becomes
// `scale` times the side at scale 1 and the origin `scale` times its origin, as far as the
// larger block leaves room (it never loses the room its own planning gave it on either side).
void AlignScaledSide(int side1, float origin1, float scale, int& side, float& origin)
{
    const double target = std::round(double(side1) * scale);
    if (!(target >= side) || target > CVLBitmap::kMaxSide)
        return;
    const double spare = target - side;
    origin = float(std::clamp(std::round(double(origin1) * scale), double(origin), double(origin) + spare));
    side = int(target);
}

}  // namespace

std::shared_ptr<CVLBitmap> RenderHorizontal(CVLRenderContext& context, std::u16string_view text, CVLParams& p,
                                            CVLRenderGeometry* geometryOut)
{
    return RenderBlock(context, text, p, false, geometryOut);
}

std::shared_ptr<CVLBitmap> RenderVertical(CVLRenderContext& context, std::u16string_view text, CVLParams& p,
                                          CVLRenderGeometry* geometryOut)
{
    return RenderBlock(context, text, p, true, geometryOut);
}

std::shared_ptr<CVLBitmap> Render(CVLRenderContext& context, std::u16string_view text, CVLParams& params,
                                  CVLRenderGeometry* geometry)
{
    if (params.direction == CVLParams::kHorizontal)
        return RenderHorizontal(context, text, params, geometry);
    if (params.direction == CVLParams::kVertical)
        return RenderVertical(context, text, params, geometry);
    return nullptr;
}

std::shared_ptr<CVLBitmap> RenderScaled(CVLRenderContext& context, std::u16string_view text, CVLParams& params,
                                        float scale, CVLRenderGeometry* geometryOut)
{
    if (scale == 1.0f)
        return Render(context, text, params, geometryOut);
    if (params.direction != CVLParams::kHorizontal && params.direction != CVLParams::kVertical)
        return nullptr;
    if (MarkupFails(context, text, params, geometryOut))
        return nullptr;
    const bool vertical = params.direction == CVLParams::kVertical;
    const std::unique_ptr<CVLParams> scaled = ScaledParams(params, scale);
    CVLTextBlock block;
    CVLRenderGeometry geo;
    const bool planned = PlanFitted(context, text, *scaled, vertical, block, geo);
    if (planned && !scaled->extra.HasFixedCanvas()) {
        // Measured at scale 1 too, so that the image is the scale-1 image's size times the scale
        // (HiDPI pairs of files must be) whatever rounding did to the larger block.
        CVLTextBlock block1;
        CVLRenderGeometry geo1;
        if (PlanFitted(context, text, params, vertical, block1, geo1)) {
            AlignScaledSide(geo1.width, geo1.originX, scale, geo.width, geo.originX);
            AlignScaledSide(geo1.height, geo1.originY, scale, geo.height, geo.originY);
        }
    }
    if (geometryOut)
        *geometryOut = geo;
    if (!planned)
        return nullptr;
    auto image = Paint(context, *scaled, geo, block);
    // The opaque copies of the textures are cached in the fills: keep them for the next time.
    for (auto [from, to] : {std::pair{&scaled->canvasFill, &params.canvasFill},
                            {&scaled->textFill, &params.textFill},
                            {&scaled->shadowFill, &params.shadowFill},
                            {&scaled->shadow2Fill, &params.shadow2Fill}})
        if (from->texture == to->texture && !to->opaqueTexture)
            to->opaqueTexture = from->opaqueTexture;
    return image;
}

}  // namespace vitrelle
