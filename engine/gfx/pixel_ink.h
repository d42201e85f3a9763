// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// The ink inside the pixels of a coverage raster, each pixel's share of it taken as the part of
// the pixel on one side of a straight edge: how far a point lies from it. Used by the distance
// transform near the outline's edge.
namespace vitrelle::gfx::pixel_ink {

inline double Square(double a)
{
    return a * a;
}

// The ink inside one pixel as a convex polygon around its centre, at most five corners.
struct CPixelPolygon {
    std::array<double, 10> xy{};
    int corners = 0;
    // The square cut by an edge keeps the part with nx * x + ny * y >= t (no cut: t is -1).
    double nx = 0;
    double ny = 0;
    double t = -1;
    double half = 0.5;  // of the square, smaller for a centred square of a lone dot

    // From the point (px, py) to the polygon (0 inside it), or any distance of at least
    // `enough` when it is that far.
    double Distance(double px, double py, double enough) const
    {
        // The point of the pixel's square nearest (px, py) is the polygon's nearest too when
        // the cut keeps it; the polygon lies wholly on the kept side of the edge.
        const double sx = std::clamp(px, -half, half);
        const double sy = std::clamp(py, -half, half);
        if (sx * nx + sy * ny >= t)
            return std::sqrt(Square(px - sx) + Square(py - sy));
        const double across = t - (px * nx + py * ny);
        if (across >= enough)
            return across;
        // Outside the edge with its foot on the edge's chord: the chord is the nearest ink.
        if (across > 0) {
            const double fx = px + across * nx;
            const double fy = py + across * ny;
            if (std::fabs(fx) <= half && std::fabs(fy) <= half)
                return across;
        }
        bool inside = corners >= 3;
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < corners; ++i) {
            const double ax = xy[std::size_t(2 * i)];
            const double ay = xy[std::size_t(2 * i + 1)];
            const int k = i + 1 == corners ? 0 : i + 1;
            const double ex = xy[std::size_t(2 * k)] - ax;
            const double ey = xy[std::size_t(2 * k + 1)] - ay;
            // Corners run counter-clockwise in the y-down frame: inside is on the left.
            inside = inside && ex * (py - ay) - ey * (px - ax) >= 0;
            const double l2 = ex * ex + ey * ey;
            const double u = l2 > 0 ? std::clamp(((px - ax) * ex + (py - ay) * ey) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, Square(px - ax - u * ex) + Square(py - ay - u * ey));
        }
        return inside ? 0.0 : std::sqrt(best);
    }
};

// A polygon in the cache: of pixel `key` of call `call`.
struct CCachedPolygon {
    std::int64_t key = -1;
    std::uint64_t call = 0;
    CPixelPolygon polygon;
};

// The ink inside the pixels of a raster, and how far a point is from the ink of one of them. The
// polygons of partly covered pixels are kept in a small cache: the pixels near the outline's edge
// look at the same few ink pixels again and again.
class CPixelInk {
public:
    // `call` tells this call's cached polygons from those of earlier ones.
    CPixelInk(const std::uint8_t* ink, std::ptrdiff_t stride, int width, int height, std::uint64_t call)
        : ink_(ink), stride_(stride), width_(width), height_(height), call_(call)
    {
    }
    std::uint8_t At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width_ || y >= height_ ? 0 : ink_[std::ptrdiff_t(y) * stride_ + x];
    }

    // The distance from the point (dx, dy) away from the centre of ink pixel (x, y) to its ink,
    // or any distance of at least `enough` when it is that far.
    template <typename Cache>
    double Distance(int x, int y, double dx, double dy, double enough, Cache& cache) const
    {
        const std::uint8_t a = At(x, y);
        // The ink lies within the pixel's square.
        const double square = BoxDistance(dx, dy, 0.5);
        if (a == 255 || square >= enough)
            return square;
        const std::int64_t key = std::int64_t(y) * width_ + x;
        // The cache holds a power of two of slots: a mask, not a division.
        CCachedPolygon& slot = cache[std::size_t(key) & (cache.size() - 1)];
        if (slot.key != key || slot.call != call_) {
            slot.key = key;
            slot.call = call_;
            slot.polygon = Polygon(x, y, a);
        }
        return slot.polygon.Distance(dx, dy, enough);
    }

private:
    // From (dx, dy) to the square of half side h around the centre.
    static double BoxDistance(double dx, double dy, double h)
    {
        return std::sqrt(Square(std::max(std::fabs(dx) - h, 0.0)) + Square(std::max(std::fabs(dy) - h, 0.0)));
    }

    CPixelPolygon Polygon(int x, int y, std::uint8_t a) const
    {
        // Towards more ink, by the Sobel operator.
        const double gx = (At(x + 1, y - 1) + 2.0 * At(x + 1, y) + At(x + 1, y + 1)) -
                          (At(x - 1, y - 1) + 2.0 * At(x - 1, y) + At(x - 1, y + 1));
        const double gy = (At(x - 1, y + 1) + 2.0 * At(x, y + 1) + At(x + 1, y + 1)) -
                          (At(x - 1, y - 1) + 2.0 * At(x, y - 1) + At(x + 1, y - 1));
        const double length = std::sqrt(gx * gx + gy * gy);
        const double coverage = a / 255.0;
        CPixelPolygon polygon;
        if (length < 1e-9) {
            // No direction (a lone dot, a hairline's middle): a square of the same share, centred.
            const double h = std::sqrt(coverage) / 2;
            polygon.xy = {-h, -h, h, -h, h, h, -h, h};
            polygon.corners = 4;
            polygon.half = h;
            return polygon;
        }
        const double nx = gx / length;
        const double ny = gy / length;
        const double t = EdgeOffset(nx, ny, coverage);
        polygon.nx = nx;
        polygon.ny = ny;
        polygon.t = t;
        // The pixel's square cut by the edge: the part with n.s >= t.
        constexpr double kSquare[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
        for (int i = 0; i < 4; ++i) {
            const double* p = kSquare[i];
            const double* q = kSquare[(i + 1) % 4];
            const double sp = p[0] * nx + p[1] * ny - t;
            const double sq = q[0] * nx + q[1] * ny - t;
            if (sp >= 0) {
                polygon.xy[std::size_t(2 * polygon.corners)] = p[0];
                polygon.xy[std::size_t(2 * polygon.corners++ + 1)] = p[1];
            }
            if ((sp >= 0) != (sq >= 0)) {
                const double u = sp / (sp - sq);
                polygon.xy[std::size_t(2 * polygon.corners)] = p[0] + u * (q[0] - p[0]);
                polygon.xy[std::size_t(2 * polygon.corners++ + 1)] = p[1] + u * (q[1] - p[1]);
            }
        }
        return polygon;
    }

    // The t for which the part of the pixel with n.s >= t covers `coverage` of it (n a unit
    // vector): linear while the edge crosses two opposite sides, quadratic near the corners.
    static double EdgeOffset(double nx, double ny, double coverage)
    {
        const double big = std::max(std::fabs(nx), std::fabs(ny));
        const double small = std::min(std::fabs(nx), std::fabs(ny));
        const double reach = (big + small) / 2;
        const double corner = small / (2 * big);  // the share cut off where the corner region ends
        if (coverage < corner)
            return reach - std::sqrt(2 * big * small * coverage);
        if (coverage > 1 - corner)
            return -(reach - std::sqrt(2 * big * small * (1 - coverage)));
        return big * (0.5 - coverage);
    }

    const std::uint8_t* ink_;
    std::ptrdiff_t stride_;
    int width_;
    int height_;
    std::uint64_t call_;
};

}  // namespace vitrelle::gfx::pixel_ink
