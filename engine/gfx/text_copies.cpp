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
#include "gfx/copy_union.h"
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

// The most pixels a combined line may cover; beyond it the copies are drawn one by one.
constexpr std::int64_t kMaxCombinedPixels = std::int64_t(1) << 26;
// How far a copy may sit from a whole-pixel shift and still share the first copy's raster.
constexpr double kShiftTolerance = 1.0 / 1024;
// Rows are shared out in bands of this many times the pixels ForRowBands gives a band by
// default: handing a band to a helper costs a wake-up, worth it only for tens of thousands of
// pixels (a line of ordinary size stays on the calling thread, where a busy machine cannot
// delay it).
constexpr int kBandShare = 16;

struct CShiftRect {
    int k1, k2, m1, m2;  // inclusive ranges of whole-pixel shifts
};

// Groups a set of shifts into rectangles: runs of k per m, then rows with the same runs.
std::vector<CShiftRect> ShiftRects(std::vector<std::pair<int, int>> shifts)
{
    std::sort(shifts.begin(), shifts.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
    std::map<int, std::vector<std::pair<int, int>>> runsByRow;
    for (std::size_t i = 0; i < shifts.size();) {
        const int m = shifts[i].second;
        int k1 = shifts[i].first;
        int k2 = k1;
        std::size_t j = i + 1;
        while (j < shifts.size() && shifts[j].second == m && shifts[j].first == k2 + 1)
            k2 = shifts[j++].first;
        runsByRow[m].emplace_back(k1, k2);
        i = j;
    }
    std::vector<CShiftRect> rects;
    std::vector<std::pair<int, int>> openRuns;
    std::vector<std::size_t> openRects;
    int lastRow = std::numeric_limits<int>::min();
    for (const auto& [m, runs] : runsByRow) {
        if (m == lastRow + 1 && runs == openRuns) {
            for (std::size_t r : openRects)
                rects[r].m2 = m;
        } else {
            openRects.clear();
            for (const auto& [k1, k2] : runs) {
                openRects.push_back(rects.size());
                rects.push_back({k1, k2, m, m});
            }
            openRuns = runs;
        }
        lastRow = m;
    }
    return rects;
}

// A rectangle of shifts added (sign 1) or taken away (sign -1 modulo 2^64).
using CSignedRect = std::pair<CShiftRect, std::uint64_t>;

// The shifts as few signed rectangles: a full rectangle, the ring of a rectangle around a
// rectangular hole as the two, anything else as its rectangles `rects`.
std::vector<CSignedRect> SignedRects(const std::vector<std::pair<int, int>>& shifts,
                                     const std::vector<CShiftRect>& rects)
{
    std::vector<CSignedRect> out;
    for (const CShiftRect& r : rects)
        out.emplace_back(r, 1);
    if (rects.size() <= 2)
        return out;
    CShiftRect box = rects.front();
    for (const CShiftRect& r : rects)
        box = {std::min(box.k1, r.k1), std::max(box.k2, r.k2), std::min(box.m1, r.m1), std::max(box.m2, r.m2)};
    const int boxW = box.k2 - box.k1 + 1;
    std::vector<char> present(std::size_t(boxW) * std::size_t(box.m2 - box.m1 + 1), 0);
    for (const auto& [k, m] : shifts)
        present[std::size_t(m - box.m1) * std::size_t(boxW) + std::size_t(k - box.k1)] = 1;
    std::vector<std::pair<int, int>> holes;
    for (int m = box.m1; m <= box.m2; ++m)
        for (int k = box.k1; k <= box.k2; ++k)
            if (!present[std::size_t(m - box.m1) * std::size_t(boxW) + std::size_t(k - box.k1)])
                holes.emplace_back(k, m);
    const std::vector<CShiftRect> hole = ShiftRects(holes);
    if (hole.size() == 1)
        return {{box, 1}, {hole.front(), ~std::uint64_t(0)}};
    return out;
}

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

struct CDeviceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// One bit per pixel in rows of whole 64-bit words, each row with `pad` words of zeros before and
// after it, so that shifted writes and reads a little outside a row need no tests.
class CBitRows {
public:
    CBitRows(int width, int height, int pad = 1)
        : width_(width),
          height_(height),
          pad_(std::size_t(pad)),
          words_(std::size_t(width + 63) / 64),
          rowWords_(words_ + 2 * pad_),
          bits_(rowWords_ * std::size_t(height), 0)
    {
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Words holding pixels, without the padding.
    std::size_t Words() const { return words_; }
    std::uint64_t* Row(int y) { return bits_.data() + std::size_t(y) * rowWords_ + pad_; }
    const std::uint64_t* Row(int y) const { return bits_.data() + std::size_t(y) * rowWords_ + pad_; }
    // Pixels x .. x + n - 1 of row y (0 < n <= 64) as bits 0 .. n - 1, where x lies at most the
    // padding less one word before the row and x + n at most that far after it.
    std::uint64_t Extract(int y, int x, int n) const
    {
        const std::uint64_t* row = Row(y);
        const int s = x & 63;
        const std::ptrdiff_t w = x >> 6;  // rounds down for negative x too
        std::uint64_t bits = row[w] >> s;
        if (s != 0)
            bits |= row[w + 1] << (64 - s);
        return n == 64 ? bits : bits & ((std::uint64_t(1) << n) - 1);
    }

private:
    int width_;
    int height_;
    std::size_t pad_;
    std::size_t words_;
    std::size_t rowWords_;
    std::vector<std::uint64_t> bits_;
};

// dst |= src moved `shift` (>= 0) pixels along; dst has room for src's words plus the shift.
void OrShifted(std::uint64_t* dst, const std::uint64_t* src, std::size_t srcWords, int shift)
{
    const std::size_t q = std::size_t(shift) >> 6;
    const int r = shift & 63;
    if (r == 0) {
        for (std::size_t w = 0; w < srcWords; ++w)
            dst[w + q] |= src[w];
        return;
    }
    for (std::size_t w = 0; w < srcWords; ++w) {
        dst[w + q] |= src[w] << r;
        dst[w + q + 1] |= src[w] >> (64 - r);
    }
}

// row |= row moved `shift` (> 0) pixels along, in place over `words` words.
void OrSelfShifted(std::uint64_t* row, std::size_t words, int shift)
{
    const std::size_t q = std::size_t(shift) >> 6;
    const int r = shift & 63;
    // From the top down, so that every word read is still unmoved.
    for (std::size_t w = words; w-- > q;) {
        std::uint64_t moved = row[w - q] << r;
        if (r != 0 && w > q)
            moved |= row[w - q - 1] >> (64 - r);
        row[w] |= moved;
    }
}

// dst (all zeros, room for src's words plus `first + count`) becomes src moved along by first,
// first + 1, ... first + count - 1 pixels at once: the run doubles its length with every step.
void SpreadShifted(std::uint64_t* dst, std::size_t dstWords, const std::uint64_t* src, std::size_t srcWords, int first,
                   int count)
{
    OrShifted(dst, src, srcWords, first);
    for (int covered = 1; covered < count;) {
        const int step = std::min(covered, count - covered);
        OrSelfShifted(dst, dstWords, step);
        covered += step;
    }
}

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

// to[u] = the alpha byte of from[u] for n pixels.
void TakeAlpha(const std::uint32_t* from, std::uint8_t* to, int n)
{
    int u = 0;
#if defined(__SSE2__)
    for (; u + 16 <= n; u += 16) {
        const auto alpha = [&](int i) {
            return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + u + i)), 24);
        };
        const __m128i low = _mm_packs_epi32(alpha(0), alpha(4));
        const __m128i high = _mm_packs_epi32(alpha(8), alpha(12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + u), _mm_packus_epi16(low, high));
    }
#endif
    for (; u < n; ++u)
        to[u] = std::uint8_t(from[u] >> 24);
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
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (int corner = 0; corner < 4; ++corner) {
        double x = double(ink.x + ((corner & 1) ? ink.width : 0)) / PANGO_SCALE;
        double y = double(ink.y + ((corner & 2) ? ink.height : 0)) / PANGO_SCALE;
        cairo_user_to_device(cr, &x, &y);
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    }
    cairo_matrix_t placed;
    cairo_get_matrix(cr, &placed);
    cairo_restore(cr);
    if (ink.width <= 0 || ink.height <= 0)
        return true;  // nothing visible in any copy
    if (!(std::isfinite(lo[0]) && std::isfinite(lo[1]) && std::isfinite(hi[0]) && std::isfinite(hi[1])) ||
        hi[0] - lo[0] > 1e7 || hi[1] - lo[1] > 1e7)
        return false;
    CDeviceBox box{int(std::floor(lo[0])) - 2, int(std::floor(lo[1])) - 2, int(std::ceil(hi[0])) + 2,
                   int(std::ceil(hi[1])) + 2};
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

    // The first copy's coverage, rasterised exactly as it would be drawn on the canvas.
    // Opaque white over nothing leaves each channel's coverage in that channel (subpixel text has
    // one per colour). Colour glyphs would leave their colours there: a line with them is drawn
    // through its shape, as DrawString draws each copy, so that every channel holds the alpha.
    // Greyscale antialiasing gives every channel the same coverage: one byte a pixel keeps it, a
    // quarter of the memory, drawn in 32-bit strips where it can be (glyphs drawn onto one byte
    // a pixel take a much slower path in the compositor) and taken from them strip by strip.
    const bool subpixel = hint_ == CVLTextHint::ClearTypeGridFit;
    const int channels = subpixel ? 4 : 1;
    gfx::SurfacePtr coverage(
        cairo_image_surface_create(subpixel ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8, box.Width(), box.Height()));
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    const bool shape = gfx::HasColourGlyphs(layout);
    shapeMasks_ += shape ? 1 : 0;
    // Draws the line into `surface`, whose top-left is raster pixel (0, top).
    const auto rasterise = [&](cairo_surface_t* surface, int top) {
        gfx::CairoPtr mcr(cairo_create(surface));
        cairo_matrix_t toMask;
        cairo_matrix_init_translate(&toMask, -box.x0, -box.y0 - top);
        cairo_matrix_t matrix;
        cairo_matrix_multiply(&matrix, &placed, &toMask);
        cairo_set_matrix(mcr.get(), &matrix);
        cairo_move_to(mcr.get(), 0, 0);
        cairo_set_source_rgba(mcr.get(), 1, 1, 1, 1);
        if (shape)
            gfx::ShowLayoutShape(mcr.get(), layout, ink);
        else
            pango_cairo_show_layout(mcr.get(), layout);
    };
    // Lines turned a quarter or three quarters lost glyphs in strips, so they are drawn onto
    // the bytes directly.
    if (subpixel || placed.xy != 0 || placed.yx != 0) {
        rasterise(coverage.get(), 0);
    } else {
        // Every strip draws the whole line clipped to it: a line of modest size goes in one,
        // and a tall one in strips of about a megabyte.
        const int kStripRows = std::clamp((1 << 18) / std::max(bw, 1), 64, std::max(bh, 64));
        gfx::SurfacePtr strip(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.Width(), std::min(kStripRows, bh)));
        if (cairo_surface_status(strip.get()) != CAIRO_STATUS_SUCCESS)
            return false;
        unsigned char* stripData = cairo_image_surface_get_data(strip.get());
        const std::size_t stripStride = std::size_t(cairo_image_surface_get_stride(strip.get()));
        cairo_surface_flush(coverage.get());
        unsigned char* bytes = cairo_image_surface_get_data(coverage.get());
        const std::size_t bytesStride = std::size_t(cairo_image_surface_get_stride(coverage.get()));
        for (int top = 0; top < bh; top += kStripRows) {
            const int rows = std::min(kStripRows, bh - top);
            if (top > 0) {
                cairo_surface_flush(strip.get());
                std::fill_n(stripData, stripStride * std::size_t(rows), 0);
                cairo_surface_mark_dirty(strip.get());
            }
            rasterise(strip.get(), top);
            cairo_surface_flush(strip.get());
            for (int r = 0; r < rows; ++r)
                TakeAlpha(reinterpret_cast<const std::uint32_t*>(stripData + std::size_t(r) * stripStride),
                          bytes + std::size_t(top + r) * bytesStride, bw);
        }
        cairo_surface_mark_dirty(coverage.get());
    }
    cairo_surface_flush(coverage.get());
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
