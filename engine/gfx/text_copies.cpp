// SPDX-License-Identifier: MIT
// Many copies of one line in one opaque colour (the outlines): rasterised once and combined in one
// pass over the pixels, by their union coverage or with the very arithmetic of drawing them one
// by one.
//
// When every copy is a whole-pixel shift of the first, copy i covers canvas pixel p by the first
// copy's coverage at p minus its shift. Drawing an opaque colour s over d with coverage c gives
// s c + d (1 - c), rounded per channel, so a pixel that any copy covers fully ends as s, a pixel
// that no copy touches keeps d, and only the pixels on the antialiased rim need the copies'
// steps one by one. Which is which comes from two planes of bits (raster pixels covered fully,
// raster pixels touched) spread over the shifts 64 pixels at a time; then each copy in drawing
// order finds the rim pixels it touches 64 at a time and takes its step on them. Rows do not
// meet, so bands of rows are worked on by several threads at once.
//
// The union instead draws the colour once per rim pixel with the copies' joint coverage (see
// CCopyUnion): no copy is rounded to 8 bits on its own, and a rectangle of shifts costs four reads
// instead of a step per copy that touches the pixel.
#include "gfx/graphics.h"
#include "gfx/colour_glyphs.h"
#include "gfx/bit_rows.h"
#include "gfx/copy_union.h"
#include "gfx/line_raster.h"
#include "gfx/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vitrelle {
namespace {

using gfx::CBitRows;
using gfx::CDeviceBox;
using gfx::CShiftRect;
using gfx::CSignedRect;
using gfx::ShiftRects;
using gfx::SignedRects;
using gfx::SpreadShifted;

// The most pixels a combined line may cover; beyond it the copies are drawn one by one.
constexpr std::int64_t kMaxCombinedPixels = std::int64_t(1) << 26;
// How far a copy may sit from a whole-pixel shift and still share the first copy's raster.
constexpr double kShiftTolerance = 1.0 / 1024;
// Rows are shared out in bands of this many times the pixels ForRowBands gives a band by
// default: handing a band to a helper costs a wake-up, worth it only for tens of thousands of
// pixels (a line of ordinary size stays on the calling thread, where a busy machine cannot
// delay it).
constexpr int kBandShare = 16;

// A signed rectangle of shifts on one plane row, read from the 32-bit table: plane pixel X takes
// the raster columns [X - du0, X - du1) of the rows between `top` and `bottom`.
struct CNarrowRect {
    const std::uint32_t* top;
    const std::uint32_t* bottom;
    int du0, du1;
    std::uint64_t sign;
};

// The same from column sums: plane pixel X takes the `count` raster columns from X - du on of the
// rows that column sums `rows` hold.
struct CColumnRect {
    std::size_t rows;
    int du, count;
    std::uint64_t sign;
};

// Drawing the opaque colour s with coverage c over d: s c + d (255 - c) per channel, each
// product rounded as the compositor rounds it. The two rounded products never add up past 255
// (for any s, d and c), so the compositor's saturating sum is a plain sum here.
class CCopyStep {
public:
    explicit CCopyStep(std::uint32_t colour) : colour_(colour)
    {
        for (std::uint32_t c = 0; c < 256; ++c)
            colourTimes_[c] = Times(colour, c);
    }
    std::uint32_t operator()(std::uint32_t d, std::uint32_t c) const
    {
        const std::uint32_t c0 = c & 0xFF;
        if (c == c0 * 0x01010101u)
            return colourTimes_[c0] + Times(d, 255 - c0);
        // Subpixel coverage: one c per channel.
        std::uint32_t next = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t cc = (c >> shift) & 0xFF;
            next |= std::uint32_t(Products()[(colour_ >> shift) & 0xFF][cc] + Products()[(d >> shift) & 0xFF][255 - cc])
                    << shift;
        }
        return next;
    }

private:
    // a times b / 255 rounded, for every a and b.
    static const std::array<std::array<std::uint8_t, 256>, 256>& Products()
    {
        static const auto table = [] {
            std::array<std::array<std::uint8_t, 256>, 256> t{};
            for (std::uint32_t a = 0; a < 256; ++a)
                for (std::uint32_t b = 0; b < 256; ++b) {
                    const std::uint32_t p = a * b + 0x80;
                    t[a][b] = std::uint8_t((p + (p >> 8)) >> 8);
                }
            return t;
        }();
        return table;
    }
    // Each of the four channels of x times a / 255, rounded.
    static std::uint32_t Times(std::uint32_t x, std::uint32_t a)
    {
        const std::uint8_t* times = Products()[a].data();
        return std::uint32_t(times[x & 0xFF]) | std::uint32_t(times[(x >> 8) & 0xFF]) << 8 |
               std::uint32_t(times[(x >> 16) & 0xFF]) << 16 | std::uint32_t(times[x >> 24]) << 24;
    }

    std::uint32_t colour_;
    std::array<std::uint32_t, 256> colourTimes_;
};

// Bits j of the two words for the pixels that are not 0 and those that are 0xFFFFFFFF among
// line[0 .. n - 1] (n at most 64).
void MarkPixels(const std::uint32_t* line, int n, std::uint64_t& touched, std::uint64_t& full)
{
    std::uint64_t t = 0;
    std::uint64_t f = 0;
    int j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    for (; j + 4 <= n; j += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + j));
        const int isZero = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero)));
        const int isFull = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, ones)));
        t |= std::uint64_t(~isZero & 0xF) << j;
        f |= std::uint64_t(isFull) << j;
    }
#endif
    for (; j < n; ++j) {
        t |= std::uint64_t(line[j] != 0) << j;
        f |= std::uint64_t(line[j] == 0xFFFFFFFFu) << j;
    }
    touched = t;
    full = f;
}

// n pixels from `to` on become `pixel`: runs of covered pixels, mostly short, sometimes 64.
void FillPixels(std::uint32_t* to, int n, std::uint32_t pixel)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(pixel));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
#endif
    for (; i < n; ++i)
        to[i] = pixel;
}

// The same for one byte per pixel: not 0, and 0xFF.
void MarkPixels(const std::uint8_t* line, int n, std::uint64_t& touched, std::uint64_t& full)
{
    std::uint64_t t = 0;
    std::uint64_t f = 0;
    int j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(-1);
    for (; j + 16 <= n; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + j));
        const auto isZero = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        const auto isFull = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ones)));
        t |= std::uint64_t(~isZero & 0xFFFF) << j;
        f |= std::uint64_t(isFull) << j;
    }
#endif
    for (; j < n; ++j) {
        t |= std::uint64_t(line[j] != 0) << j;
        f |= std::uint64_t(line[j] == 0xFF) << j;
    }
    touched = t;
    full = f;
}

}  // namespace

void CVLGraphics::DrawStringCopies(std::u16string_view text, const CVLFont& font, CVLRectF rect,
                                   const CVLStringFormat& format, ARGB color, const std::vector<CVLPointF>& offsets)
{
    if (offsets.empty())
        return;
    PangoRectangle ink;
    PangoRectangle logical;
    std::u16string_view shown = text;
    PangoLayout* layout = PrepareString(shown, font, format, &ink, logical, true);
    if (layout == nullptr)
        return;
    // Only opaque copies combine: a pixel covered fully by one of them is the colour whatever
    // came before.
    if (combineCopies_ && (color >> 24) == 0xFF && CombineCopies(layout, ink, logical, rect, format, color, offsets)) {
        ++(copyUnion_ ? copyCounts_.united : copyCounts_.combined);
        return;
    }
    ++copyCounts_.oneByOne;
    const CVLBrush brush = CVLBrush::Solid(color);
    for (const CVLPointF& offset : offsets)
        DrawString(text, font, {rect.x + offset.x, rect.y + offset.y, rect.width, rect.height}, format, brush,
                   CVLColourGlyphs::Shape);
}

bool CVLGraphics::CombineCopies(PangoLayout* layout, const PangoRectangle& ink, const PangoRectangle& logical,
                                CVLRectF rect, const CVLStringFormat& format, ARGB color,
                                const std::vector<CVLPointF>& offsets)
{
    cairo_t* cr = cr_.get();
    // Every copy must be a whole-pixel shift of the first on the canvas.
    std::vector<std::pair<int, int>> shifts;
    shifts.reserve(offsets.size());
    for (const CVLPointF& offset : offsets) {
        double dx = double(offset.x) - offsets.front().x;
        double dy = double(offset.y) - offsets.front().y;
        cairo_user_to_device_distance(cr, &dx, &dy);
        const double k = std::round(dx);
        const double m = std::round(dy);
        if (std::fabs(dx - k) > kShiftTolerance || std::fabs(dy - m) > kShiftTolerance || std::fabs(k) > 1e6 ||
            std::fabs(m) > 1e6)
            return false;
        shifts.emplace_back(int(k), int(m));
    }

    // Where the first copy's ink lands on the canvas, with a margin for antialiasing.
    const CVLRectF first{rect.x + offsets.front().x, rect.y + offsets.front().y, rect.width, rect.height};
    cairo_save(cr);
    PlaceLayout(cr, logical, first, format);
    cairo_matrix_t placed;
    cairo_get_matrix(cr, &placed);
    cairo_restore(cr);
    if (ink.width <= 0 || ink.height <= 0)
        return true;  // nothing visible in any copy
    CDeviceBox box;
    if (!gfx::InkBox(ink, placed, 2, box))
        return false;
    // Only what can reach the canvas matters.
    const int canvasW = target_->Width();
    const int canvasH = target_->Height();
    const auto [kMin, kMax] =
        std::minmax_element(shifts.begin(), shifts.end(), [](auto a, auto b) { return a.first < b.first; });
    const auto [mMin, mMax] =
        std::minmax_element(shifts.begin(), shifts.end(), [](auto a, auto b) { return a.second < b.second; });
    box.x0 = std::max(box.x0, -kMax->first);
    box.y0 = std::max(box.y0, -mMax->second);
    box.x1 = std::min(box.x1, canvasW - kMin->first);
    box.y1 = std::min(box.y1, canvasH - mMin->second);
    if (box.Width() <= 0 || box.Height() <= 0)
        return true;
    if (std::int64_t(box.Width()) * box.Height() > kMaxCombinedPixels)
        return false;
    const int bw = box.Width();
    const int bh = box.Height();
    // Copy (k, m) puts raster pixel (u, v) on canvas pixel (box.x0 + u + k, box.y0 + v + m). The
    // planes below cover every copy: plane pixel (X, Y) is canvas pixel (ox + X, oy + Y).
    const int ox = box.x0 + kMin->first;
    const int oy = box.y0 + mMin->second;
    const int pw = bw + (kMax->first - kMin->first);
    const int ph = bh + (mMax->second - mMin->second);
    if (std::int64_t(pw) * ph > kMaxCombinedPixels)
        return false;

    // The first copy's coverage, rasterised exactly as it would be drawn on the canvas (colour
    // glyphs through their shape, as DrawString draws each copy).
    const bool subpixel = hint_ == CVLTextHint::ClearTypeGridFit;
    const int channels = subpixel ? 4 : 1;
    const bool shape = gfx::HasColourGlyphs(layout);
    shapeMasks_ += shape ? 1 : 0;
    const gfx::SurfacePtr coverage = gfx::RasteriseLine(layout, ink, placed, box, subpixel, shape);
    if (!coverage)
        return false;
    const unsigned char* cov = cairo_image_surface_get_data(coverage.get());
    const int covStride = cairo_image_surface_get_stride(coverage.get());

    // Raster pixel u of row v, as a 32-bit coverage (the same in every channel from one byte).
    const auto coverageAt = [cov, covStride, subpixel](int v, int u) {
        const unsigned char* line = cov + std::size_t(v) * std::size_t(covStride);
        return subpixel ? reinterpret_cast<const std::uint32_t*>(line)[u] : std::uint32_t(line[u]) * 0x01010101u;
    };

    // Plain copies of the least shifts, for the lambdas below.
    const int kLow = kMin->first;
    const int mLow = mMin->second;
    // Raster pixels any copy would touch, and those it would cover fully in every channel, each
    // row of both also moved along every distinct run of k among the rectangles of shifts (a
    // ring's top and bottom bands share theirs). Rows are independent: bands of them go to
    // several threads, here and below.
    // The rim's words read the touched rows up to the shifts' span before and after a row.
    const int lanePad = std::max(kMax->first - kLow, mMax->second - mLow) / 64 + 2;
    CBitRows touched(bw, bh, lanePad);
    CBitRows full(bw, bh);
    const std::vector<CShiftRect> rects = ShiftRects(shifts);
    std::vector<std::pair<int, int>> runs;
    std::vector<std::size_t> runOfRect;
    for (const CShiftRect& r : rects) {
        auto at = std::find(runs.begin(), runs.end(), std::pair{r.k1, r.k2});
        if (at == runs.end())
            at = runs.insert(runs.end(), {r.k1, r.k2});
        runOfRect.push_back(std::size_t(at - runs.begin()));
    }
    const std::size_t planeWords = std::size_t(pw + 63) / 64;
    const std::size_t movedStride = planeWords + 1;  // OrShifted may write one word past the row
    const auto movedRow = [&](std::vector<std::uint64_t>& moved, std::size_t run, int v) {
        return moved.data() + (run * std::size_t(bh) + std::size_t(v)) * movedStride;
    };
    std::vector<std::uint64_t> movedFull(runs.size() * std::size_t(bh) * movedStride, 0);
    std::vector<std::uint64_t> movedTouched(movedFull.size(), 0);
    std::vector<char> blank(static_cast<std::size_t>(bh), 0);
    // For the union: running sums of the copies' logarithms, in one channel unless subpixel
    // antialiasing gives each its own. Each band of plane rows keeps the few table rows its
    // rows read, the shifts' span of rows and one more.
    const std::vector<CSignedRect> unionRects = copyUnion_ ? SignedRects(shifts, rects) : std::vector<CSignedRect>{};
    std::int64_t rectPixels = 0;
    for (const auto& [r, sign] : unionRects)
        rectPixels = std::max(rectPixels, std::int64_t(r.k2 - r.k1 + 1) * (r.m2 - r.m1 + 1));
    const bool narrowSums = copyUnion_ && gfx::CCopyUnion::NarrowFor(channels, rectPixels);
    copyCounts_.narrowSums += narrowSums ? 1 : 0;
    // Narrow rectangles of shifts read runs of column sums instead of a table of the whole
    // raster: one per distinct range of rows among them.
    const int kSpan = kMax->first - kLow;
    const bool columnSums = narrowSums && kSpan < gfx::CColumnSums::kMostColumns;
    copyCounts_.columnSums += columnSums ? 1 : 0;
    std::vector<std::pair<int, int>> columnRows;
    std::vector<CColumnRect> columnRects;
    if (columnSums)
        for (const auto& [r, sign] : unionRects) {
            auto at = std::find(columnRows.begin(), columnRows.end(), std::pair{r.m1, r.m2});
            if (at == columnRows.end())
                at = columnRows.insert(columnRows.end(), {r.m1, r.m2});
            columnRects.push_back({std::size_t(at - columnRows.begin()), r.k2 - kLow, r.k2 - r.k1 + 1, sign});
        }
    const int mSpan = mMax->second - mMin->second;
    ForRowBands(0, bh, bw * int(runs.size()) / kBandShare, [&](int first, int end) {
        for (int v = first; v < end; ++v) {
            const unsigned char* line = cov + std::size_t(v) * std::size_t(covStride);
            std::uint64_t* touchedRow = touched.Row(v);
            std::uint64_t* fullRow = full.Row(v);
            std::uint64_t any = 0;
            for (int u0 = 0; u0 < bw; u0 += 64) {
                if (subpixel)
                    MarkPixels(reinterpret_cast<const std::uint32_t*>(line) + u0, std::min(64, bw - u0),
                               touchedRow[u0 / 64], fullRow[u0 / 64]);
                else
                    MarkPixels(line + u0, std::min(64, bw - u0), touchedRow[u0 / 64], fullRow[u0 / 64]);
                any |= touchedRow[u0 / 64];
            }
            blank[std::size_t(v)] = any == 0;
            if (any == 0)
                continue;
            for (std::size_t r = 0; r < runs.size(); ++r) {
                const int count = runs[r].second - runs[r].first + 1;
                SpreadShifted(movedRow(movedFull, r, v), movedStride, fullRow, full.Words(), runs[r].first - kLow,
                              count);
                SpreadShifted(movedRow(movedTouched, r, v), movedStride, touchedRow, touched.Words(),
                              runs[r].first - kLow, count);
            }
        }
    });

    // For column sums: every raster row's partial pixels with their logarithms, looked up once.
    std::vector<std::uint32_t> partialStart;
    std::vector<gfx::CPartialLog> partialLogs;
    if (columnSums) {
        const auto& logOf = gfx::CCopyUnion::LogTransparency();
        partialStart.resize(std::size_t(bh) + 1);
        std::uint32_t count = 0;
        for (int v = 0; v < bh; ++v) {
            partialStart[std::size_t(v)] = count;
            for (std::size_t w = 0; w < touched.Words(); ++w)
                count += std::uint32_t(__builtin_popcountll(touched.Row(v)[w] & ~full.Row(v)[w]));
        }
        partialStart[std::size_t(bh)] = count;
        partialLogs.resize(count);
        gfx::CPartialLog* entry = partialLogs.data();
        for (int v = 0; v < bh; ++v) {
            const unsigned char* line = cov + std::size_t(v) * std::size_t(covStride);
            for (std::size_t w = 0; w < touched.Words(); ++w)
                for (std::uint64_t bits = touched.Row(v)[w] & ~full.Row(v)[w]; bits != 0; bits &= bits - 1) {
                    const std::size_t u = w * 64 + std::size_t(__builtin_ctzll(bits));
                    *entry++ = {std::uint32_t(u), std::uint32_t(logOf[line[u]])};
                }
        }
    }

    cairo_surface_t* canvas = target_->Surface();
    cairo_surface_flush(canvas);
    unsigned char* pixels = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    const std::uint32_t solid = 0xFF000000u | (color & 0x00FFFFFFu);
    const CCopyStep step(solid);
    const int xBegin = std::max(0, -ox);
    const int xEnd = std::min(pw, canvasW - ox);
    const int yBegin = std::max(0, -oy);
    const int yEnd = std::min(ph, canvasH - oy);
    // A band of plane rows sums the table's rows from the shifts' span above its first row on:
    // bands of whole chunks twice that tall keep the rows summed twice to a few.
    const int chunkRows = copyUnion_ ? 4 * (mSpan + 1) : 1;
    const int chunks = (std::max(yEnd - yBegin, 0) + chunkRows - 1) / chunkRows;
    ForRowBands(0, chunks, pw * chunkRows / kBandShare, [&](int firstChunk, int endChunk) {
        const int first = yBegin + firstChunk * chunkRows;
        const int end = std::min(yBegin + endChunk * chunkRows, yEnd);
        std::vector<std::uint64_t> anyFull(planeWords);
        std::vector<std::uint64_t> anyTouch(planeWords);
        std::vector<std::pair<int, std::uint64_t>> rimRow;
        std::vector<CNarrowRect> narrowRects;
        std::optional<gfx::CCopyUnion> copyUnion;
        std::vector<std::uint64_t> partial;
        std::vector<gfx::CColumnSums> columns;
        for (std::size_t i = 0; i < columnRows.size(); ++i)
            columns.emplace_back(partialLogs.data(), partialStart.data(), bw, bh, kSpan);
        if (copyUnion_ && !columnSums) {
            copyUnion.emplace(cov, std::size_t(covStride), subpixel ? 4 : 1, bw, bh, channels, rectPixels, mSpan + 2);
            copyUnion->Begin(std::clamp(first - mSpan, 0, bh));
            partial.resize(touched.Words());
        }
        // Table rows up to min(Y + 1, bh) for plane row Y: its rectangles read rows Y - mSpan to Y + 1.
        const auto tableTo = [&](int Y) {
            for (const int last = std::min(Y + 1, bh); copyUnion->Last() < last;) {
                // Pixels neither 0 nor full in any channel, the only ones with a logarithm to add.
                const int v = copyUnion->Last();
                for (std::size_t w = 0; w < partial.size(); ++w)
                    partial[w] = touched.Row(v)[w] & ~full.Row(v)[w];
                copyUnion->AddRow(partial.data());
            }
        };
        for (int Y = first; Y < end; ++Y) {
            // Plane row Y: every moved raster row that a rectangle's rows of shifts lay on it.
            std::fill(anyFull.begin(), anyFull.end(), 0);
            std::fill(anyTouch.begin(), anyTouch.end(), 0);
            for (std::size_t r = 0; r < rects.size(); ++r)
                for (int m = rects[r].m1; m <= rects[r].m2; ++m) {
                    const int v = Y - (m - mLow);
                    if (v < 0 || v >= bh || blank[std::size_t(v)])
                        continue;
                    const std::uint64_t* f = movedRow(movedFull, runOfRect[r], v);
                    const std::uint64_t* t = movedRow(movedTouched, runOfRect[r], v);
                    for (std::size_t w = 0; w < planeWords; ++w) {
                        anyFull[w] |= f[w];
                        anyTouch[w] |= t[w];
                    }
                }
            // Covered pixels take the colour, run by run; the rim (touched, not covered, on the
            // canvas) is gathered word by word.
            auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(oy + Y) * std::size_t(stride)) + ox;
            rimRow.clear();
            for (int w = xBegin / 64; w * 64 < xEnd; ++w) {
                std::uint64_t clip = ~std::uint64_t(0);
                if (w == xBegin / 64)
                    clip &= ~std::uint64_t(0) << (xBegin % 64);
                if ((w + 1) * 64 > xEnd)
                    clip &= ~std::uint64_t(0) >> (64 - (xEnd - w * 64));
                std::uint64_t f = anyFull[std::size_t(w)] & clip;
                if (const std::uint64_t rim = anyTouch[std::size_t(w)] & ~anyFull[std::size_t(w)] & clip; rim != 0)
                    rimRow.emplace_back(w, rim);
                while (f != 0) {
                    const int start = __builtin_ctzll(f);
                    const std::uint64_t from = f >> start;
                    const int length = ~from == 0 ? 64 - start : __builtin_ctzll(~from);
                    FillPixels(row + w * 64 + start, length, solid);
                    f &= length == 64 ? 0 : ~(((std::uint64_t(1) << length) - 1) << start);
                }
            }
            // Every copy in drawing order takes its step on the rim pixels it touches: plane
            // pixel X reads raster pixel (X - (k - kMin), Y - (m - mMin)), so a rim word and the
            // touched row moved by the shift give 64 pixels' hits at once.
            if (rimRow.empty())
                continue;
            if (columnSums) {
                for (std::size_t i = 0; i < columns.size(); ++i)
                    columns[i].MoveTo(Y - (columnRows[i].second - mLow), Y - (columnRows[i].first - mLow) + 1);
                for (const auto& [w, bits] : rimRow)
                    for (std::uint64_t rim = bits; rim != 0; rim &= rim - 1) {
                        const int X = w * 64 + __builtin_ctzll(rim);
                        std::uint64_t log = 0;
                        for (const CColumnRect& r : columnRects)
                            log += r.sign * columns[r.rows].Sum(X - r.du, r.count);
                        row[X] = gfx::CCopyUnion::BlendOnce(solid, row[X], gfx::CCopyUnion::Transparency(log));
                    }
                continue;
            }
            if (copyUnion)
                tableTo(Y);
            if (copyUnion && copyUnion->Narrow()) {
                // The rectangles' rows of raster pixels depend on Y alone: their table rows are
                // looked up once per row, and the pixels read four sums per rectangle.
                narrowRects.clear();
                for (const auto& [r, sign] : unionRects) {
                    const int v0 = std::max(Y - (r.m2 - mLow), 0);
                    const int v1 = std::min(Y - (r.m1 - mLow) + 1, bh);
                    if (v0 < v1)
                        narrowRects.push_back(
                            {copyUnion->NarrowRow(v0), copyUnion->NarrowRow(v1), r.k2 - kLow, r.k1 - kLow - 1, sign});
                }
                for (const auto& [w, bits] : rimRow)
                    for (std::uint64_t rim = bits; rim != 0; rim &= rim - 1) {
                        const int X = w * 64 + __builtin_ctzll(rim);
                        std::uint64_t log = 0;
                        for (const CNarrowRect& r : narrowRects) {
                            const int u0 = std::max(X - r.du0, 0);
                            const int u1 = std::min(X - r.du1, bw);
                            if (u0 < u1)
                                log += r.sign * std::uint32_t(r.bottom[u1] - r.bottom[u0] - r.top[u1] + r.top[u0]);
                        }
                        row[X] = copyUnion->Draw(solid, row[X], &log);
                    }
                continue;
            }
            if (copyUnion) {
                for (const auto& [w, bits] : rimRow)
                    for (std::uint64_t rim = bits; rim != 0; rim &= rim - 1) {
                        const int X = w * 64 + __builtin_ctzll(rim);
                        std::uint64_t logs[4] = {0, 0, 0, 0};
                        for (const auto& [r, sign] : unionRects) {
                            // Raster pixels (X - (k - kLow), Y - (m - mLow)) of the rectangle's
                            // shifts.
                            const int u0 = std::max(X - (r.k2 - kLow), 0);
                            const int u1 = std::min(X - (r.k1 - kLow) + 1, bw);
                            const int v0 = std::max(Y - (r.m2 - mLow), 0);
                            const int v1 = std::min(Y - (r.m1 - mLow) + 1, bh);
                            if (u0 < u1 && v0 < v1)
                                copyUnion->AddRect(u0, v0, u1, v1, sign, logs);
                        }
                        row[X] = copyUnion->Draw(solid, row[X], logs);
                    }
                continue;
            }
            for (const auto& [k, m] : shifts) {
                const int v = Y - (m - mLow);
                if (v < 0 || v >= bh || blank[std::size_t(v)])
                    continue;
                const int s = k - kLow;
                for (const auto& [w, bits] : rimRow)
                    for (std::uint64_t hits = bits & touched.Extract(v, w * 64 - s, 64); hits != 0; hits &= hits - 1) {
                        const int X = w * 64 + __builtin_ctzll(hits);
                        row[X] = step(row[X], coverageAt(v, X - s));
                    }
            }
        }
    });
    cairo_surface_mark_dirty(canvas);
    return true;
}

}  // namespace vitrelle
