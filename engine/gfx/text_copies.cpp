// Many copies of one line in one opaque colour (the outlines): rasterised once, combined in one
// pass over the pixels, with the very arithmetic of drawing them one by one.
//
// When every copy is a whole-pixel shift of the first, copy i covers canvas pixel p by the first
// copy's coverage at p minus its shift. Drawing an opaque colour s over d with coverage c gives
// s c + d (1 - c), rounded per channel, so a pixel that any copy covers fully ends as s, a pixel
// that no copy touches keeps d, and only the pixels on the antialiased rim need the copies'
// steps one by one. Counts of the copies covering a pixel fully and of those touching it, summed
// with sliding windows along rows and down columns, tell the three apart in constant time per
// pixel: apart from the rim, the cost follows the area, not the number of copies.
#include "gfx/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace vitrelle {
namespace {

// The most pixels a combined line may cover; beyond it the copies are drawn one by one.
constexpr std::int64_t kMaxCombinedPixels = std::int64_t(1) << 26;
// How far a copy may sit from a whole-pixel shift and still share the first copy's raster.
constexpr double kShiftTolerance = 1.0 / 1024;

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

struct CDeviceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

}  // namespace

void CVLGraphics::DrawStringCopies(std::u16string_view text, const CVLFont& font, CVLRectF rect,
                                   const CVLStringFormat& format, ARGB color, const std::vector<CVLPointF>& offsets)
{
    if (offsets.empty())
        return;
    PangoRectangle ink;
    PangoRectangle logical;
    std::u16string_view shown = text;
    PangoLayout* layout = PrepareString(shown, font, format, &ink, logical);
    if (layout == nullptr)
        return;
    // Only opaque copies combine: a pixel covered fully by one of them is the colour whatever
    // came before.
    if (combineCopies_ && (color >> 24) == 0xFF && CombineCopies(layout, ink, logical, rect, format, color, offsets))
        return;
    const CVLBrush brush = CVLBrush::Solid(color);
    for (const CVLPointF& offset : offsets)
        DrawString(text, font, {rect.x + offset.x, rect.y + offset.y, rect.width, rect.height}, format, brush);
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
    if (shifts.size() > 0xFFFF)
        return false;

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

    // The first copy's coverage, rasterised exactly as it would be drawn on the canvas.
    // Opaque white over nothing leaves each channel's coverage in that channel (subpixel text has
    // one per colour).
    gfx::SurfacePtr coverage(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.Width(), box.Height()));
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    {
        gfx::CairoPtr mcr(cairo_create(coverage.get()));
        cairo_matrix_t toMask;
        cairo_matrix_init_translate(&toMask, -box.x0, -box.y0);
        cairo_matrix_t matrix;
        cairo_matrix_multiply(&matrix, &placed, &toMask);
        cairo_set_matrix(mcr.get(), &matrix);
        cairo_move_to(mcr.get(), 0, 0);
        cairo_set_source_rgba(mcr.get(), 1, 1, 1, 1);
        pango_cairo_show_layout(mcr.get(), layout);
    }
    cairo_surface_flush(coverage.get());
    const unsigned char* cov = cairo_image_surface_get_data(coverage.get());
    const int covStride = cairo_image_surface_get_stride(coverage.get());

    const int bw = box.Width();
    const int bh = box.Height();
    CDeviceBox out{box.x0 + kMin->first, box.y0 + mMin->second, box.x1 + kMax->first, box.y1 + mMax->second};
    out.x0 = std::max(out.x0, 0);
    out.y0 = std::max(out.y0, 0);
    out.x1 = std::min(out.x1, canvasW);
    out.y1 = std::min(out.y1, canvasH);
    // Per raster pixel, 1 in the low half when any channel is touched and 1 in the high half when
    // every channel is covered fully; summed over a window of shifts, the halves count such copies
    // (at most 65535 each, guarded above).
    // Each row of marks is padded with zeros on both sides, so that the sliding windows below
    // need no bounds tests.
    const int markPad = std::max(kMax->first - kMin->first, 0) +
                        std::max(std::abs(kMin->first), std::abs(kMax->first)) +
                        (out.x0 - box.x0 < 0 ? box.x0 - out.x0 : out.x0 - box.x0) + 2;
    const std::size_t markStride = std::size_t(bw) + 2 * std::size_t(markPad) + std::size_t(out.Width());
    std::vector<std::uint32_t> marks(markStride * std::size_t(bh), 0);
    for (int v = 0; v < bh; ++v) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(cov + std::size_t(v) * covStride);
        std::uint32_t* mark = marks.data() + std::size_t(v) * markStride + markPad;
        for (int u = 0; u < bw; ++u)
            mark[u] = (line[u] != 0 ? 1u : 0u) | (line[u] == 0xFFFFFFFFu ? 0x10000u : 0u);
    }
    // Copy (k, m) covers canvas pixel (x, y) with raster pixel (x - k, y - m). Over a rectangle of
    // shifts the marks add up over a window of the raster: summed along rows, then down columns,
    // each with a sliding window. A ring of shifts is its outer square less the inner one.
    const int ow = out.Width();
    const int oh = out.Height();
    std::vector<std::uint32_t> counts(std::size_t(ow) * std::size_t(oh), 0);
    std::vector<std::uint32_t> rowSums(std::size_t(ow) * std::size_t(bh));
    std::vector<std::uint32_t> running(static_cast<std::size_t>(ow), 0);
    const auto addWindowSums = [&](const CShiftRect& r, bool subtract) {
        // Output column X reads raster columns X + out.x0 - box.x0 - k2 ... - k1.
        const int u1 = out.x0 - box.x0 - r.k2;  // first raster column for X = 0
        const int span = r.k2 - r.k1 + 1;
        for (int v = 0; v < bh; ++v) {
            const std::uint32_t* mark = marks.data() + std::size_t(v) * markStride + markPad + u1;
            std::uint32_t* sums = rowSums.data() + std::size_t(v) * ow;
            std::uint32_t sum = 0;
            for (int u = 0; u < span; ++u)
                sum += mark[u];
            for (int X = 0; X < ow; ++X) {
                sums[X] = sum;
                sum += mark[X + span] - mark[X];
            }
        }
        const int v1 = out.y0 - box.y0 - r.m2;  // first raster row for Y = 0
        const int rows = r.m2 - r.m1 + 1;
        std::fill(running.begin(), running.end(), 0u);
        for (int v = v1; v < v1 + rows; ++v)
            if (v >= 0 && v < bh)
                for (int X = 0; X < ow; ++X)
                    running[X] += rowSums[std::size_t(v) * ow + X];
        // One pass per output row: add (or take) the window's sums, then slide the window down.
        std::vector<std::uint32_t> zeros(static_cast<std::size_t>(ow), 0);
        for (int Y = 0; Y < oh; ++Y) {
            std::uint32_t* __restrict target = counts.data() + std::size_t(Y) * ow;
            std::uint32_t* __restrict window = running.data();
            const int leaving = v1 + Y;
            const int entering = v1 + Y + rows;
            const std::uint32_t* __restrict out =
                leaving >= 0 && leaving < bh ? rowSums.data() + std::size_t(leaving) * ow : zeros.data();
            const std::uint32_t* __restrict in =
                entering >= 0 && entering < bh ? rowSums.data() + std::size_t(entering) * ow : zeros.data();
            if (subtract) {
                for (int X = 0; X < ow; ++X) {
                    target[X] -= window[X];
                    window[X] += in[X] - out[X];
                }
            } else {
                for (int X = 0; X < ow; ++X) {
                    target[X] += window[X];
                    window[X] += in[X] - out[X];
                }
            }
        }
    };
    {
        const CShiftRect outer{kMin->first, kMax->first, mMin->second, mMax->second};
        const std::int64_t outerArea = std::int64_t(outer.k2 - outer.k1 + 1) * (outer.m2 - outer.m1 + 1);
        std::vector<std::pair<int, int>> sorted = shifts;
        std::sort(sorted.begin(), sorted.end());
        // The box around the shifts the outer square lacks: a ring's hole.
        CShiftRect hole{outer.k2 + 1, outer.k1 - 1, outer.m2 + 1, outer.m1 - 1};
        for (int k = outer.k1; k <= outer.k2; ++k)
            for (int m = outer.m1; m <= outer.m2; ++m)
                if (!std::binary_search(sorted.begin(), sorted.end(), std::pair{k, m})) {
                    hole = {std::min(hole.k1, k), std::max(hole.k2, k), std::min(hole.m1, m), std::max(hole.m2, m)};
                }
        const std::int64_t holeArea =
            hole.k1 <= hole.k2 ? std::int64_t(hole.k2 - hole.k1 + 1) * (hole.m2 - hole.m1 + 1) : 0;
        if (std::int64_t(sorted.size()) == outerArea - holeArea) {
            addWindowSums(outer, false);
            if (holeArea > 0)
                addWindowSums(hole, true);
        } else {
            for (const CShiftRect& r : ShiftRects(shifts))
                addWindowSums(r, false);
        }
    }

    cairo_surface_t* canvas = target_->Surface();
    cairo_surface_flush(canvas);
    unsigned char* pixels = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    const std::uint32_t solid = 0xFF000000u | (color & 0x00FFFFFFu);
    // Drawing the opaque colour s with coverage c over d: s c + d (255 - c) per channel, each
    // product rounded as the compositor rounds it.
    const auto mul = [](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t t = a * b + 0x80;
        return (t + (t >> 8)) >> 8;
    };
    // Pixels that some copy covers fully end as the colour; untouched ones stay; the rest, the
    // rim, take every copy's step in drawing order below.
    std::vector<std::uint8_t> rim(std::size_t(ow) * std::size_t(oh), 0);
    for (int y = out.y0; y < out.y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = out.x0; x < out.x1; ++x) {
            const std::uint32_t n = counts[std::size_t(y - out.y0) * ow + std::size_t(x - out.x0)];
            if ((n & 0xFFFFu) == 0)
                continue;
            if ((n >> 16) > 0) {
                row[x] = solid;
                continue;
            }
            rim[std::size_t(y - out.y0) * ow + std::size_t(x - out.x0)] = 1;
        }
    }
    // The rim: each pixel takes the copies' steps in drawing order.
    const auto* raster = reinterpret_cast<const std::uint32_t*>(cov);
    const std::size_t rasterStride = std::size_t(covStride) / 4;
    // Four channels at once, as the compositor computes them: each channel times a, rounded.
    const auto mul4 = [](std::uint32_t x, std::uint32_t a) {
        std::uint32_t lo = (x & 0x00FF00FFu) * a + 0x00800080u;
        lo = ((lo + ((lo >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t hi = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
        hi = (hi + ((hi >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        return hi | lo;
    };
    // Per-channel sum, saturating at 255 like the compositor's.
    const auto add4 = [](std::uint32_t x, std::uint32_t y) {
        std::uint32_t lo = (x & 0x00FF00FFu) + (y & 0x00FF00FFu);
        lo |= 0x01000100u - ((lo >> 8) & 0x00010001u);
        std::uint32_t hi = ((x >> 8) & 0x00FF00FFu) + ((y >> 8) & 0x00FF00FFu);
        hi |= 0x01000100u - ((hi >> 8) & 0x00010001u);
        return (lo & 0x00FF00FFu) | ((hi & 0x00FF00FFu) << 8);
    };
    const auto step = [&](std::uint32_t d, std::uint32_t c) {
        const std::uint32_t c0 = c & 0xFF;
        if (c == c0 * 0x01010101u)  // one coverage for every channel
            return add4(mul4(solid, c0), mul4(d, 255 - c0));
        std::uint32_t next = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t cc = (c >> shift) & 0xFF;
            next |= std::min<std::uint32_t>(255, mul((solid >> shift) & 0xFF, cc) + mul((d >> shift) & 0xFF, 255 - cc))
                    << shift;
        }
        return next;
    };
    // Outlines drawn without a turn list their copies column by column, each column's rows in
    // order: then the touched raster pixels of a column are a bit set, and a column's copies that
    // reach a pixel are found with a few word operations instead of one look per copy.
    struct CColumnRun {
        int k, m1, m2;
    };
    std::vector<CColumnRun> columns;
    for (const auto& [k, m] : shifts) {
        if (!columns.empty() && columns.back().k == k && columns.back().m2 + 1 == m)
            columns.back().m2 = m;
        else
            columns.push_back({k, m, m});
    }
    const bool byColumns = columns.size() * 2 <= shifts.size();
    const std::size_t words = (std::size_t(bh) + 63) / 64;
    std::vector<std::uint64_t> columnBits(byColumns ? std::size_t(bw) * words : 0, 0);
    std::vector<std::uint8_t> touched(byColumns ? 0 : std::size_t(bw) * std::size_t(bh), 0);
    for (int v = 0; v < bh; ++v)
        for (int u = 0; u < bw; ++u)
            if (raster[std::size_t(v) * rasterStride + std::size_t(u)] != 0) {
                if (byColumns)
                    columnBits[std::size_t(u) * words + std::size_t(v) / 64] |= std::uint64_t(1) << (v % 64);
                else
                    touched[std::size_t(v) * std::size_t(bw) + std::size_t(u)] = 1;
            }
    for (int y = out.y0; y < out.y1; ++y) {
        const std::uint8_t* rimRow = rim.data() + std::size_t(y - out.y0) * ow;
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = out.x0; x < out.x1; ++x) {
            if (!rimRow[x - out.x0])
                continue;
            std::uint32_t d = row[x];
            // The copies that touch this pixel are counted: once they are all drawn, the rest
            // change nothing.
            std::uint32_t left = counts[std::size_t(y - out.y0) * ow + std::size_t(x - out.x0)] & 0xFFFFu;
            if (byColumns) {
                for (const CColumnRun& run : columns) {
                    const int u = x - run.k - box.x0;
                    if (unsigned(u) >= unsigned(bw))
                        continue;
                    // Rows y - m for m from m1 to m2: raster rows from high to low.
                    const int high = std::min(y - run.m1 - box.y0, bh - 1);
                    const int low = std::max(y - run.m2 - box.y0, 0);
                    if (high < low)
                        continue;
                    const std::uint64_t* bits = columnBits.data() + std::size_t(u) * words;
                    for (int w = high / 64; w >= 0 && w >= low / 64 && left > 0; --w) {
                        std::uint64_t mask = bits[w];
                        if (w == high / 64 && high % 64 != 63)
                            mask &= (std::uint64_t(1) << (high % 64 + 1)) - 1;
                        if (w == low / 64)
                            mask &= ~((std::uint64_t(1) << (low % 64)) - 1);
                        while (mask != 0 && left > 0) {
                            const int bit = 63 - __builtin_clzll(mask);
                            mask &= ~(std::uint64_t(1) << bit);
                            d = step(d, raster[std::size_t(w * 64 + bit) * rasterStride + std::size_t(u)]);
                            --left;
                        }
                    }
                    if (left == 0)
                        break;
                }
            } else {
                for (const auto& [k, m] : shifts) {
                    const int u = x - k - box.x0;
                    const int v = y - m - box.y0;
                    if (unsigned(u) >= unsigned(bw) || unsigned(v) >= unsigned(bh) ||
                        !touched[std::size_t(v) * std::size_t(bw) + std::size_t(u)])
                        continue;
                    d = step(d, raster[std::size_t(v) * rasterStride + std::size_t(u)]);
                    if (--left == 0)
                        break;
                }
            }
            row[x] = d;
        }
    }
    cairo_surface_mark_dirty(canvas);
    return true;
}

}  // namespace vitrelle
