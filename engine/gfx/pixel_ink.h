// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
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

// The ink inside one pixel around its centre: the pixel's square (or a smaller centred one) cut
// by a straight edge. What lies nearest a point outside it is either a point of the square, when
// the cut keeps that, or else a point of the edge's chord through the square, so the chord's two
// ends are all it keeps of the cut square's corners.
struct CPixelPolygon {
    // The square cut by an edge keeps the part with nx * x + ny * y >= t (no cut: t is -1).
    double nx = 0;
    double ny = 0;
    double t = -1;
    // The chord: the points t n + u m for lo <= u <= hi, along m = (-ny, nx).
    double lo = 0;
    double hi = 0;
    double half = 0.5;  // of the square, smaller for a centred square of a lone dot

    // The squared distance from the point (px, py) to the ink (0 inside it). Squares all the
    // way: the search compares them alone.
    double Distance2(double px, double py) const
    {
        // The point of the pixel's square nearest (px, py) is the ink's nearest too when the cut
        // keeps it.
        const double sx = std::clamp(px, -half, half);
        const double sy = std::clamp(py, -half, half);
        if (sx * nx + sy * ny >= t)
            return Square(px - sx) + Square(py - sy);
        // Else the nearest ink lies on the chord: across the edge, then along it past an end.
        const double across = t - (px * nx + py * ny);
        const double along = py * nx - px * ny;
        const double past = along - std::clamp(along, lo, hi);
        return across * across + past * past;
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

    // The squared distance from the point (dx, dy) away from the centre of ink pixel (x, y) to
    // its ink, or any of at least `enough2` when it is that far.
    template <typename Cache>
    double Distance2(int x, int y, double dx, double dy, double enough2, Cache& cache) const
    {
        const std::uint8_t a = At(x, y);
        // The ink lies within the pixel's square.
        const double square2 = BoxDistance2(dx, dy);
        if (a == 255 || square2 >= enough2)
            return square2;
        const std::int64_t key = std::int64_t(y) * width_ + x;
        // The cache holds a power of two of slots: a mask, not a division.
        CCachedPolygon& slot = cache[std::size_t(key) & (cache.size() - 1)];
        if (slot.key != key || slot.call != call_) {
            slot.key = key;
            slot.call = call_;
            slot.polygon = Polygon(x, y, a);
        }
        return slot.polygon.Distance2(dx, dy);
    }

    // The squared distance from (dx, dy) to the square of the pixel around the centre: no ink
    // of the pixel lies nearer.
    static double BoxDistance2(double dx, double dy)
    {
        return Square(std::max(std::fabs(dx) - 0.5, 0.0)) + Square(std::max(std::fabs(dy) - 0.5, 0.0));
    }

    // The ink of pixel (x, y), whose coverage is `a` (above 0).
    CPixelPolygon Polygon(int x, int y, std::uint8_t a) const
    {
        // Towards more ink, by the Sobel operator; away from the raster's sides without looking
        // whether each neighbour lies on it.
        int n[3][3];
        if (x > 0 && y > 0 && x + 1 < width_ && y + 1 < height_) {
            const std::uint8_t* p = ink_ + std::ptrdiff_t(y - 1) * stride_ + (x - 1);
            for (int v = 0; v < 3; ++v, p += stride_)
                for (int u = 0; u < 3; ++u)
                    n[v][u] = p[u];
        } else {
            for (int v = 0; v < 3; ++v)
                for (int u = 0; u < 3; ++u)
                    n[v][u] = At(x + u - 1, y + v - 1);
        }
        const double gx = (n[0][2] + 2 * n[1][2] + n[2][2]) - (n[0][0] + 2 * n[1][0] + n[2][0]);
        const double gy = (n[2][0] + 2 * n[2][1] + n[2][2]) - (n[0][0] + 2 * n[0][1] + n[0][2]);
        const double length = std::sqrt(gx * gx + gy * gy);
        const double coverage = a / 255.0;
        CPixelPolygon polygon;
        if (length < 1e-9) {
            // No direction (a lone dot, a hairline's middle): a square of the same share, centred.
            const double h = std::sqrt(coverage) / 2;
            polygon.half = h;
            return polygon;
        }
        const double nx = gx / length;
        const double ny = gy / length;
        const double t = EdgeOffset(nx, ny, coverage);
        polygon.nx = nx;
        polygon.ny = ny;
        polygon.t = t;
        // The chord's ends: where the line leaves the square across x and across y (a side the
        // line runs along sets no bound).
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        const auto within = [&](double a, double b) {
            lo = std::max(lo, std::min(a, b));
            hi = std::min(hi, std::max(a, b));
        };
        if (ny != 0)
            within((t * nx - 0.5) / ny, (t * nx + 0.5) / ny);
        if (nx != 0)
            within((-0.5 - t * ny) / nx, (0.5 - t * ny) / nx);
        if (lo > hi)  // a corner, within rounding
            lo = hi = (lo + hi) / 2;
        polygon.lo = lo;
        polygon.hi = hi;
        return polygon;
    }

private:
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
