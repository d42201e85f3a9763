// SPDX-License-Identifier: MIT
#include "gfx/distance.h"

#include "gfx/parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vitrelle::gfx {

namespace {

// How far around the nearest ink pixel the edge is looked for: a faint rim pixel may be the
// nearest while a fuller one just behind it holds the edge nearer.
constexpr int kEdgeSearch = 2;

double Square(double a)
{
    return a * a;
}

// Each pixel's nearest ink row in its own column, or -1 when the column has none. Columns are
// independent: bands of them go to several threads, each sweeping down and up row by row.
std::vector<std::int32_t> NearestInColumns(std::span<const std::uint8_t> ink, int width, int height)
{
    std::vector<std::int32_t> rows(std::size_t(width) * std::size_t(height));
    ForRowBands(0, width, height, [&](int x0, int x1) {
        const std::size_t n = std::size_t(x1 - x0);
        std::vector<std::int32_t> last(n, -1);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = ink.data() + std::size_t(y) * std::size_t(width) + x0;
            std::int32_t* out = rows.data() + std::size_t(y) * std::size_t(width) + x0;
            for (std::size_t i = 0; i < n; ++i) {
                if (in[i] != 0)
                    last[i] = y;
                out[i] = last[i];
            }
        }
        std::fill(last.begin(), last.end(), -1);
        for (int y = height; y-- > 0;) {
            const std::uint8_t* in = ink.data() + std::size_t(y) * std::size_t(width) + x0;
            std::int32_t* out = rows.data() + std::size_t(y) * std::size_t(width) + x0;
            for (std::size_t i = 0; i < n; ++i) {
                if (in[i] != 0)
                    last[i] = y;
                if (last[i] >= 0 && (out[i] < 0 || last[i] - y < y - out[i]))
                    out[i] = last[i];
            }
        }
    });
    return rows;
}

// The lower envelope of the parabolas (x - q)^2 + f(q) over the columns q of one row that have
// ink in their column, f(q) the squared distance to it; `nearest` receives the winning q of
// each x (left untouched when the row has no such column at all).
class CEnvelope {
public:
    explicit CEnvelope(int width) : v_(std::size_t(width)), z_(std::size_t(width) + 1) {}

    void Row(const std::int32_t* columnRows, int y, int width, std::int32_t* nearest)
    {
        int k = -1;
        for (int q = 0; q < width; ++q) {
            if (columnRows[q] < 0)
                continue;
            const double fq = Square(double(y - columnRows[q])) + Square(double(q));
            double s = -std::numeric_limits<double>::infinity();
            while (k >= 0) {
                const int p = v_[std::size_t(k)];
                const double fp = Square(double(y - columnRows[p])) + Square(double(p));
                s = (fq - fp) / (2.0 * double(q - p));
                if (s > z_[std::size_t(k)])
                    break;
                --k;
            }
            if (k < 0)
                s = -std::numeric_limits<double>::infinity();
            ++k;
            v_[std::size_t(k)] = q;
            z_[std::size_t(k)] = s;
        }
        if (k < 0)
            return;
        int j = 0;
        for (int x = 0; x < width; ++x) {
            while (j < k && z_[std::size_t(j) + 1] < double(x))
                ++j;
            nearest[x] = v_[std::size_t(j)];
        }
    }

private:
    std::vector<int> v_;
    std::vector<double> z_;
};

}  // namespace

CNearestInk NearestInk(std::span<const std::uint8_t> ink, int width, int height)
{
    CNearestInk result;
    result.width = width;
    result.height = height;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    result.x.assign(count, -1);
    result.y.assign(count, -1);
    if (width <= 0 || height <= 0 || ink.size() < count)
        return result;
    const std::vector<std::int32_t> columnRows = NearestInColumns(ink, width, height);
    CEnvelope envelope(width);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        envelope.Row(columnRows.data() + row, y, width, result.x.data() + row);
        for (int x = 0; x < width; ++x)
            if (const std::int32_t q = result.x[row + std::size_t(x)]; q >= 0)
                result.y[row + std::size_t(x)] = columnRows[row + std::size_t(q)];
    }
    return result;
}

std::vector<std::uint8_t> GrowCoverage(std::span<const std::uint8_t> ink, int width, int height, float reach)
{
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (count == 0 || ink.size() < count)
        return {};
    std::vector<std::uint8_t> out(ink.begin(), ink.begin() + std::ptrdiff_t(count));
    if (!(reach >= 0))
        return out;
    const std::vector<std::int32_t> columnRows = NearestInColumns(ink, width, height);
    const double r = reach;
    // Beyond the outer bound no ink edge is within reach; within the inner one every pixel is
    // fully inside the grown ink (the nearest ink pixel's edge lies within half a pixel of its
    // centre, and no ink pixel is nearer).
    const double outer = Square(r + 1.0);
    const double inner = r >= 1.0 ? Square(r - 1.0) : -1.0;
    ForRowBands(0, height, width, [&](int first, int end) {
        CEnvelope envelope(width);
        std::vector<std::int32_t> nearest(std::size_t(width), -1);
        for (int y = first; y < end; ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(width);
            envelope.Row(columnRows.data() + row, y, width, nearest.data());
            if (nearest[0] < 0)
                return;  // no ink at all
            std::uint8_t* line = out.data() + row;
            for (int x = 0; x < width; ++x) {
                const int qx = nearest[std::size_t(x)];
                const int qy = columnRows[row + std::size_t(qx)];
                const double d2 = Square(double(x - qx)) + Square(double(y - qy));
                if (d2 >= outer)
                    continue;
                if (d2 <= inner) {
                    line[x] = 255;
                    continue;
                }
                double d = std::numeric_limits<double>::infinity();
                for (int ny = std::max(qy - kEdgeSearch, 0); ny <= std::min(qy + kEdgeSearch, height - 1); ++ny)
                    for (int nx = std::max(qx - kEdgeSearch, 0); nx <= std::min(qx + kEdgeSearch, width - 1); ++nx) {
                        const std::uint8_t a = ink[std::size_t(ny) * std::size_t(width) + std::size_t(nx)];
                        if (a == 0)
                            continue;
                        const double centre = std::sqrt(Square(double(x - nx)) + Square(double(y - ny)));
                        d = std::min(d, centre - (double(a) / 255.0 - 0.5));
                    }
                const double c = std::clamp(r + 0.5 - d, 0.0, 1.0);
                line[x] = std::max(line[x], std::uint8_t(std::lround(c * 255.0)));
            }
        }
    });
    return out;
}

}  // namespace vitrelle::gfx
