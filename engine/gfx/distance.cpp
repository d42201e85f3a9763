// SPDX-License-Identifier: MIT
#include "gfx/distance.h"

#include "gfx/parallel.h"
#include "gfx/pixel_ink.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vitrelle::gfx {

namespace {

using pixel_ink::CCachedPolygon;
using pixel_ink::CPixelInk;
using pixel_ink::CPixelPolygon;

// No ink in that direction of the column.
constexpr std::uint16_t kNone = 0xFFFF;

double Square(double a)
{
    return a * a;
}

// The largest whole a with a * a <= n, for n >= 0.
std::int64_t FloorRoot(std::int64_t n)
{
    std::int64_t a = std::int64_t(std::sqrt(double(n)));
    while (a * a > n)
        --a;
    while ((a + 1) * (a + 1) <= n)
        ++a;
    return a;
}

double Distance2(int dx, int dy)
{
    return double(dx) * dx + double(dy) * dy;
}

constexpr double kHalfDiagonal = std::numbers::sqrt2 / 2;

// The polygons of partly covered ink pixels each band keeps at once: a power of two.
constexpr std::size_t kPolygonSlots = 1024;

// A pixel and its eight neighbours, the pixel first.
constexpr int kAround[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Scratch memory kept by the calling thread between calls, so that a render does not pay for
// fresh pages every time; a very large one is let go after use.
class CScratch {
public:
    std::uint16_t* Get(std::size_t count)
    {
        if (count > capacity_) {
            data_.reset(new std::uint16_t[count]);
            capacity_ = count;
        }
        return data_.get();
    }
    void Trim()
    {
        if (capacity_ > (std::size_t(1) << 24)) {
            data_.reset();
            capacity_ = 0;
        }
    }

private:
    std::unique_ptr<std::uint16_t[]> data_;
    std::size_t capacity_ = 0;
};

// One row of a sweep down or up the columns: 0 under ink, else one more than the row before,
// kNone staying kNone.
void Step(const std::uint8_t* in, const std::uint16_t* before, std::uint16_t* here, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: a saturating add keeps kNone, a mask of the bytes without ink clears
    // the rest.
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    for (; i + 16 <= n; i += 16) {
        const __m128i blank = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), zero);
        const __m128i low = _mm_adds_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i)), one);
        const __m128i high = _mm_adds_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i + 8)), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(here + i), _mm_and_si128(low, _mm_unpacklo_epi8(blank, blank)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(here + i + 8),
                         _mm_and_si128(high, _mm_unpackhi_epi8(blank, blank)));
    }
#endif
    for (; i < n; ++i)
        here[i] = std::uint16_t(in[i] != 0 ? 0 : before[i] + (before[i] != kNone));
}

// How far up and down its column each pixel's nearest ink lies (kNone where there is none): the
// first pass of the transform. Columns are independent: bands of them go to several threads,
// each sweeping down and up row by row.
class CColumnInk {
public:
    CColumnInk(const std::uint8_t* ink, std::ptrdiff_t stride, int width, int height, std::uint16_t* up,
               std::uint16_t* down)
        : width_(width), height_(height), up_(up), down_(down)
    {
        ForRowBands(0, width, height, [&](int x0, int x1) {
            const std::size_t n = std::size_t(x1 - x0);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* in = ink + std::ptrdiff_t(y) * stride + x0;
                std::uint16_t* here = up + std::size_t(y) * std::size_t(width) + std::size_t(x0);
                const std::uint16_t* above = here - width;
                // One more than the row above, kNone staying kNone: written so that it vectorises.
                if (y == 0)
                    for (std::size_t i = 0; i < n; ++i)
                        here[i] = in[i] != 0 ? 0 : kNone;
                else
                    Step(in, above, here, n);
            }
            for (int y = height; y-- > 0;) {
                const std::uint8_t* in = ink + std::ptrdiff_t(y) * stride + x0;
                std::uint16_t* here = down + std::size_t(y) * std::size_t(width) + std::size_t(x0);
                const std::uint16_t* below = here + width;
                if (y == height - 1)
                    for (std::size_t i = 0; i < n; ++i)
                        here[i] = in[i] != 0 ? 0 : kNone;
                else
                    Step(in, below, here, n);
            }
        });
    }
    std::uint16_t Up(int x, int y) const { return up_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    std::uint16_t Down(int x, int y) const { return down_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    // Each column's distance to its nearest ink on row y, -1 for none.
    void Row(int y, std::int32_t* g) const { Row(y, g, 0, width_); }
    // The same for the columns [first, end) only.
    void Row(int y, std::int32_t* g, int first, int end) const
    {
        const std::uint16_t* up = up_ + std::size_t(y) * std::size_t(width_);
        const std::uint16_t* down = down_ + std::size_t(y) * std::size_t(width_);
        int x = first;
#if defined(__SSE2__)
        // Eight at a time while no distance can reach 32768, where widening with the sign turns
        // kNone into -1.
        if (height_ < 32768)
            for (; x + 8 <= end; x += 8) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + x));
                const __m128i least = _mm_sub_epi16(a, _mm_subs_epu16(a, b));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x),
                                 _mm_srai_epi32(_mm_unpacklo_epi16(least, least), 16));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g + x + 4),
                                 _mm_srai_epi32(_mm_unpackhi_epi16(least, least), 16));
            }
#endif
        for (; x < end; ++x) {
            const std::uint16_t d = std::min(up[x], down[x]);
            g[x] = d == kNone ? -1 : std::int32_t(d);
        }
    }

private:
    int width_;
    int height_;
    const std::uint16_t* up_;
    const std::uint16_t* down_;
};

// The lower envelope of the parabolas (x - q)^2 + g(q)^2 over the columns q of one row that have
// ink in their column, in whole numbers: segment j belongs to column Column(j).
class CEnvelope {
public:
    explicit CEnvelope(int width) : v_(std::size_t(width)), f_(std::size_t(width)) {}

    // False when no column has any ink.
    bool Build(const std::int32_t* g, int width)
    {
        return Build(g, 0, width, std::numeric_limits<std::int64_t>::max());
    }
    // The same over the columns [first, end) whose squared distance is below `beyond` only.
    bool Build(const std::int32_t* g, int first, int end, std::int64_t beyond)
    {
        int k = -1;
        for (int q = first; q < end; ++q) {
            if (g[q] < 0 || std::int64_t(g[q]) * g[q] >= beyond)
                continue;
            const std::int64_t fq = std::int64_t(g[q]) * g[q] + std::int64_t(q) * q;
            // The newest segment goes while q's parabola starts before it does.
            while (k >= 1) {
                const std::int64_t p = v_[std::size_t(k)];
                const std::int64_t r = v_[std::size_t(k) - 1];
                const std::int64_t fp = f_[std::size_t(k)];
                const std::int64_t fr = f_[std::size_t(k) - 1];
                if ((fq - fp) * (p - r) > (fp - fr) * (q - p))
                    break;
                --k;
            }
            ++k;
            v_[std::size_t(k)] = q;
            f_[std::size_t(k)] = fq;
        }
        last_ = k;
        return k >= 0;
    }
    int Last() const { return last_; }
    int Column(int j) const { return v_[std::size_t(j)]; }
    // The last x that segment j holds (the envelope's last holds the rest of the row).
    int End(int j, int width) const
    {
        if (j >= last_)
            return width - 1;
        const std::int64_t num = f_[std::size_t(j) + 1] - f_[std::size_t(j)];
        const std::int64_t den = std::int64_t(2) * (v_[std::size_t(j) + 1] - v_[std::size_t(j)]);
        // Rounded down (den is positive: the columns increase).
        std::int64_t q = num / den;
        if (num % den != 0 && num < 0)
            --q;
        return int(std::clamp<std::int64_t>(q, -1, width - 1));
    }
    // Moves j on to the segment that holds x, for x given in increasing order.
    int Advance(int j, int x) const
    {
        while (j < last_ && f_[std::size_t(j) + 1] - f_[std::size_t(j)] <
                                std::int64_t(2) * x * (v_[std::size_t(j) + 1] - v_[std::size_t(j)]))
            ++j;
        return j;
    }

private:
    std::vector<std::int32_t> v_;
    std::vector<std::int64_t> f_;  // g(q)^2 + q^2 of each segment's column
    int last_ = -1;
};

// Numbers each call, for the polygon caches its threads keep.
std::atomic<std::uint64_t> nextCall{0};

// Segments of the envelope shorter than this are looked at pixel by pixel.
constexpr int kShortSegment = 6;

// The raster in square tiles, the last ones of a row or column cut short.
constexpr int kTile = 16;
constexpr std::uint8_t kTileWork = 0;   // pixels to look at one by one
constexpr std::uint8_t kTileFill = 1;   // every pixel within the inner bound
constexpr std::uint8_t kTileLeave = 2;  // every pixel beyond the outer bound

struct CTiles {
    CTiles(int width, int height) : columns((width + kTile - 1) / kTile), rows((height + kTile - 1) / kTile) {}
    // The pixels [first, end) of tile i along a side of `length` pixels.
    static std::pair<int, int> Span(int i, int length) { return {i * kTile, std::min((i + 1) * kTile, length)}; }
    int columns;
    int rows;
};

}  // namespace

CNearestInk NearestInk(std::span<const std::uint8_t> ink, int width, int height)
{
    CNearestInk result;
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    result.x.assign(count, -1);
    result.y.assign(count, -1);
    if (count == 0 || ink.size() < count)
        return result;
    std::vector<std::uint16_t> up(count);
    std::vector<std::uint16_t> down(count);
    const CColumnInk columns(ink.data(), width, width, height, up.data(), down.data());
    CEnvelope envelope(width);
    std::vector<std::int32_t> g(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        columns.Row(y, g.data());
        if (!envelope.Build(g.data(), width))
            break;
        const std::size_t start = std::size_t(y) * std::size_t(width);
        for (int x = 0, j = 0; x < width; ++x) {
            j = envelope.Advance(j, x);
            const int q = envelope.Column(j);
            result.x[start + std::size_t(x)] = q;
            const std::uint16_t above = columns.Up(q, y);
            result.y[start + std::size_t(x)] = above == g[std::size_t(q)] ? y - above : y + columns.Down(q, y);
        }
    }
    return result;
}

void GrowCoverage(const std::uint8_t* ink, std::ptrdiff_t inkStride, int width, int height, float reach,
                  std::uint8_t* out, std::ptrdiff_t outStride, bool tiles, CGrowStats* stats)
{
    if (stats != nullptr)
        *stats = CGrowStats();
    if (width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y)
        std::copy_n(ink + std::ptrdiff_t(y) * inkStride, width, out + std::ptrdiff_t(y) * outStride);
    if (!(reach >= 0))
        return;
    thread_local CScratch scratch;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::uint16_t* up = scratch.Get(2 * count);
    const CColumnInk columns(ink, inkStride, width, height, up, up + count);
    const double r = reach;
    // The ink of a pixel lies within half a diagonal of its centre, and the ink of the nearest
    // ink pixel (by the distance D between centres) within half a pixel where it faces the
    // point: the distance to the ink lies between D - sqrt(1/2) and D + 1/2. Beyond the outer
    // bound nothing is within reach, within the inner one the pixel is fully inside.
    const double outer = Square(r + 0.5 + kHalfDiagonal);
    const double inner = r >= 1.0 ? Square(r - 1.0) : -1.0;
    // The same bounds for whole squared distances: d2 <= innerI is within, d2 >= outerI beyond.
    const std::int64_t innerI = inner >= 0 ? std::int64_t(std::floor(inner)) : -1;
    const std::int64_t outerI = std::int64_t(std::ceil(outer));
    // How far along a row a column's ink can be and still lie within the outer bound.
    const int columnReach = int(FloorRoot(outerI - 1)) + 1;
    // Each tile by the distance D from one pixel near its middle to the nearest ink pixel: any
    // other pixel's lies within the distance between the two of D (the nearest ink moves no
    // faster than the pixel), so a tile may be wholly beyond the outer bound or wholly within
    // the inner one. A little slack keeps rounding on the safe side.
    const CTiles grid(width, height);
    std::vector<std::uint8_t> kinds(std::size_t(grid.columns) * std::size_t(grid.rows), kTileWork);
    const double outerD = std::sqrt(outer);
    // A squared distance to the ink at or below this gives full coverage.
    const double full2 = r >= 0.5 ? Square(r - 0.5) : -1.0;
    const double innerD = inner >= 0 ? std::sqrt(inner) : -1.0;
    // Classifies the tiles of tile row ty with the caller's envelope and row; false when there
    // is no ink at all.
    const auto classify = [&](int ty, CEnvelope& envelope, std::int32_t* g) {
        const auto [y0, y1] = grid.Span(ty, height);
        const int cy = (y0 + y1) / 2;
        columns.Row(cy, g);
        if (!envelope.Build(g, width))
            return false;
        for (int tx = 0, j = 0; tx < grid.columns; ++tx) {
            const auto [x0, x1] = grid.Span(tx, width);
            const int cx = (x0 + x1) / 2;
            j = envelope.Advance(j, cx);
            const int qx = envelope.Column(j);
            const double d = std::sqrt(Square(double(cx - qx)) + Square(double(g[std::size_t(qx)])));
            const double spread =
                std::hypot(double(std::max(cx - x0, x1 - 1 - cx)), double(std::max(cy - y0, y1 - 1 - cy))) +
                1e-6 * (1.0 + d);
            std::uint8_t& kind = kinds[std::size_t(ty) * std::size_t(grid.columns) + std::size_t(tx)];
            if (d - spread >= outerD)
                kind = kTileLeave;
            else if (d + spread <= innerD)
                kind = kTileFill;
        }
        return true;
    };
    // Bands of whole tile rows, each classifying its own tiles before looking at its pixels.
    const std::uint64_t call = nextCall.fetch_add(1, std::memory_order_relaxed) + 1;
    const CPixelInk pixels(ink, inkStride, width, height, call);
    // One tile row a band once there is work for several threads: the rim's pixels gather along
    // the lines of text, and short bands share them out more evenly.
    std::atomic<std::int64_t> runPixels{0};
    std::atomic<std::int64_t> lookedAtPixels{0};
    const auto band = [&](int firstTile, int endTile) {
        // Counted for the stats, added up however the band ends.
        std::int64_t runs = 0;
        std::int64_t lookedAt = 0;
        struct CAddUp {
            std::atomic<std::int64_t>& to;
            const std::int64_t& from;
            ~CAddUp() { to.fetch_add(from, std::memory_order_relaxed); }
        };
        const CAddUp addRuns{runPixels, runs};
        const CAddUp addLookedAt{lookedAtPixels, lookedAt};
        CEnvelope envelope(width);
        std::vector<std::int32_t> g(static_cast<std::size_t>(width));
        for (int ty = firstTile; ty < endTile && tiles; ++ty)
            if (!classify(ty, envelope, g.data()))
                return;  // no ink at all
        // Kept by the thread between calls, each call's keys its own: no slot to clear.
        thread_local std::vector<CCachedPolygon> polygons(kPolygonSlots);
        const int first = grid.Span(firstTile, height).first;
        const int end = grid.Span(endTile - 1, height).second;
        // Pixel (x, y) near the outline's edge, its nearest ink in column q of segment j. Only a
        // distance below r + 1/2 matters, and any below r - 1/2 gives full coverage. The ink
        // around the nearest ink pixel first, then the nearest ink up and down the columns of the
        // neighbouring segments (two strokes at nearly the same distance), each with the pixels
        // around it, whose ink may face the point better: a pixel whose square lies as far as the
        // distance found cannot hold nearer ink.
        const auto rim = [&](std::uint8_t* line, int x, int y, int j, int qx) {
            ++lookedAt;
            // Squared distances throughout, so that no root lies on the chain from one look to
            // the next; a pixel whose square lies at the distance found or further holds no
            // nearer ink.
            double d2 = Square(r + 0.5);
            const auto look = [&](int nx, int ny) {
                const double dx = x - nx;
                const double dy = y - ny;
                if (CPixelInk::BoxDistance2(dx, dy) < d2 && pixels.At(nx, ny) != 0)
                    d2 = std::min(d2, pixels.Distance2(nx, ny, dx, dy, d2, polygons));
            };
            // The nearest ink pixel and its neighbours, the pixel itself first: its distance is
            // usually the least, and prunes the others.
            const int bx = qx;
            const int by = y - (columns.Up(qx, y) == g[std::size_t(qx)] ? columns.Up(qx, y) : -columns.Down(qx, y));
            for (int k = 0; k < 9 && d2 > full2; ++k)
                look(bx + kAround[k][0], by + kAround[k][1]);
            // The neighbourhoods of the other centres near the first are gathered in a window of
            // 8 x 8 pixels around it (bit 8 (dy + 3) + dx + 3 for an offset dx, dy), so that each
            // pixel is looked at once; those further away are looked at directly.
            constexpr std::uint64_t kNine = 0x070707;
            std::uint64_t window = 0;
            std::array<std::pair<int, int>, 6> seen;
            int seenCount = 0;
            const auto around = [&](int cx, int cy) {
                if (cx == bx && cy == by)
                    return;
                for (int i = 0; i < seenCount; ++i)
                    if (seen[std::size_t(i)] == std::pair{cx, cy})
                        return;
                seen[std::size_t(seenCount++)] = {cx, cy};
                if (Distance2(x - cx, y - cy) >= Square(std::sqrt(d2) + kHalfDiagonal + std::numbers::sqrt2))
                    return;
                const int ox = cx - bx;
                const int oy = cy - by;
                if (ox >= -2 && ox <= 3 && oy >= -2 && oy <= 3) {
                    window |= kNine << ((oy + 2) * 8 + (ox + 2));
                    return;
                }
                for (int k = 0; k < 9 && d2 > full2; ++k)
                    look(cx + kAround[k][0], cy + kAround[k][1]);
            };
            // The nearest ink up and down the columns of the neighbouring segments (two strokes
            // at nearly the same distance), each with the pixels around it, whose ink may face
            // the point better.
            for (int s = std::max(j - 1, 0); s <= std::min(j + 1, envelope.Last()) && d2 > full2; ++s) {
                const int cx = envelope.Column(s);
                if (const std::uint16_t u = columns.Up(cx, y); u != kNone)
                    around(cx, y - u);
                if (const std::uint16_t dn = columns.Down(cx, y); dn != kNone && dn != 0)
                    around(cx, y + dn);
            }
            window &= ~(kNine << 18);  // the first neighbourhood, looked at above
            while (window != 0 && d2 > full2) {
                const int bit = std::countr_zero(window);
                window &= window - 1;
                look(bx + (bit & 7) - 3, by + (bit >> 3) - 3);
            }
            const double c = std::clamp(r + 0.5 - std::sqrt(d2), 0.0, 1.0);
            line[x] = std::max(line[x], std::uint8_t(std::lround(c * 255.0)));
        };
        for (int y = first; y < end; ++y) {
            std::uint8_t* line = out + std::ptrdiff_t(y) * outStride;
            const std::uint8_t* kind = kinds.data() + std::size_t(y / kTile) * std::size_t(grid.columns);
            bool work = !tiles;
            // Neighbouring filled tiles are filled at once.
            for (int tx = 0; tx < grid.columns;) {
                if (kind[tx] != kTileFill) {
                    work = work || kind[tx] == kTileWork;
                    ++tx;
                    continue;
                }
                const int x0 = grid.Span(tx, width).first;
                while (tx < grid.columns && kind[tx] == kTileFill)
                    ++tx;
                std::fill(line + x0, line + grid.Span(tx - 1, width).second, std::uint8_t(255));
            }
            if (!work)
                continue;
            // The runs of tiles to look at, each walked segment by segment of the envelope: within
            // one the distance grows with |x - q| from its column q, so the pixels wholly within
            // reach, those beyond it and the rim between are runs found without looking at them.
            // Only the columns within the outer bound of a run can hold its nearest ink: each
            // group of runs builds the envelope of those, leaving out the columns whose own ink is
            // beyond the bound.
            for (int tx = 0; tx < grid.columns;) {
                if (tiles && kind[tx] != kTileWork) {
                    ++tx;
                    continue;
                }
                int endTile = tx + 1;
                for (;;) {
                    while (endTile < grid.columns && (!tiles || kind[endTile] == kTileWork))
                        ++endTile;
                    // Runs whose reaches overlap share one envelope.
                    int next = endTile;
                    while (next < grid.columns && kind[next] != kTileWork)
                        ++next;
                    if (next >= grid.columns ||
                        grid.Span(next, width).first - grid.Span(endTile - 1, width).second > 2 * columnReach)
                        break;
                    endTile = next + 1;
                }
                const int xa = grid.Span(tx, width).first;
                const int xb = grid.Span(endTile - 1, width).second;
                const int lo = std::max(0, xa - columnReach);
                const int hi = std::min(width, xb + columnReach);
                columns.Row(y, g.data(), lo, hi);
                if (envelope.Build(g.data(), lo, hi, outerI)) {
                    for (int x = xa, j = 0; x < xb;) {
                        if (tiles && kind[x / kTile] != kTileWork) {
                            x = grid.Span(x / kTile, width).second;
                            continue;
                        }
                        j = envelope.Advance(j, x);
                        const int last =
                            std::min({envelope.End(j, width), xb - 1, grid.Span(x / kTile, width).second - 1});
                        const int q = envelope.Column(j);
                        const std::int64_t g2 = std::int64_t(g[std::size_t(q)]) * g[std::size_t(q)];
                        const int segmentStart = x;
                        if (last - x < kShortSegment) {
                            // Too short to be worth the roots: pixel by pixel.
                            for (int u = x; u <= last; ++u) {
                                const std::int64_t d2 = std::int64_t(u - q) * (u - q) + g2;
                                if (d2 <= innerI)
                                    line[u] = 255;
                                else if (d2 < outerI)
                                    rim(line, u, y, j, q);
                            }
                            x = last + 1;
                            continue;
                        }
                        // Offsets from q: |x - q| <= fillReach is wholly within, |x - q| <= rimReach
                        // near the edge, anything further beyond.
                        const std::int64_t fillReach = innerI >= g2 ? FloorRoot(innerI - g2) : -1;
                        const std::int64_t rimReach = outerI > g2 ? FloorRoot(outerI - g2 - 1) : -1;
                        const auto clampTo = [&](std::int64_t a) {
                            return int(std::clamp<std::int64_t>(a, x, last + 1));
                        };
                        // [rimStart, fillStart) rim, [fillStart, fillEnd) within, [fillEnd, rimEnd) rim.
                        const int rimStart = clampTo(q - rimReach);
                        const int rimEnd = clampTo(q + rimReach + 1);
                        const int fillStart = fillReach >= 0 ? clampTo(q - fillReach) : rimEnd;
                        const int fillEnd = fillReach >= 0 ? clampTo(q + fillReach + 1) : rimEnd;
                        runs += (last + 1 - segmentStart) - (rimEnd - rimStart) + (fillEnd - fillStart);
                        for (int u = rimStart; u < std::min(fillStart, rimEnd); ++u)
                            rim(line, u, y, j, q);
                        if (fillStart < fillEnd)
                            std::fill(line + fillStart, line + fillEnd, std::uint8_t(255));
                        for (int u = std::max(fillEnd, rimStart); u < rimEnd; ++u)
                            rim(line, u, y, j, q);
                        x = last + 1;
                    }
                }
                tx = endTile;
            }
        }
    };
    if (std::int64_t(width) * height >= (std::int64_t(1) << 16) && ParallelThreads() > 1)
        ParallelFor(grid.rows, [&](int ty) { band(ty, ty + 1); });
    else
        band(0, grid.rows);
    if (stats != nullptr) {
        stats->tiles = std::int64_t(kinds.size());
        stats->tilesFilled = std::count(kinds.begin(), kinds.end(), kTileFill);
        stats->tilesLeft = std::count(kinds.begin(), kinds.end(), kTileLeave);
        stats->pixelsInRuns = runPixels.load();
        stats->pixelsLookedAt = lookedAtPixels.load();
    }
    scratch.Trim();
}

std::vector<std::uint8_t> GrowCoverage(std::span<const std::uint8_t> ink, int width, int height, float reach,
                                       bool tiles, CGrowStats* stats)
{
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (count == 0 || ink.size() < count)
        return {};
    std::vector<std::uint8_t> out(count);
    GrowCoverage(ink.data(), width, width, height, reach, out.data(), width, tiles, stats);
    return out;
}

}  // namespace vitrelle::gfx
