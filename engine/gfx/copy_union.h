// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vitrelle::gfx {

// The union coverage of whole-pixel shifted copies of one raster, for drawing an opaque colour
// once where the copies overlap: 1 - prod(1 - c_i) per channel, with no rounding before the
// final pixel. Only pixels that no copy covers fully ask for it, so every factor is above 0
// and the product is exp of a sum of -ln(1 - c_i); a summed-area table of those in fixed point
// (modular: only sums over rectangles are read) gives the copies of a rectangle of shifts in
// four reads, and a ring of shifts as the difference of two rectangles.
class CCopyUnion {
public:
    // The raster's coverage: one byte per pixel (`bytesPerPixel` 1, greyscale antialiasing, one
    // channel) or one byte per channel of each 32-bit pixel (`bytesPerPixel` 4); `channels` 1
    // reads the first byte of each pixel, 4 all four (subpixel). `rasterStride` is in bytes.
    // `rectPixels` is the most raster pixels one rectangle given to AddRect may hold: when their
    // logarithms cannot reach 2^32 the table keeps 32-bit sums, half the memory to write and read.
    // The table keeps `windowRows` rows at a time (at least 2): a window that moves down the
    // raster as rows are added, so that its memory is a few rows, not the raster's size.
    CCopyUnion(const unsigned char* raster, std::size_t rasterStride, int bytesPerPixel, int width, int height,
               int channels, std::int64_t rectPixels, int windowRows);

    // Whether a table for these would keep 32-bit sums.
    static bool NarrowFor(int channels, std::int64_t rectPixels)
    {
        return channels == 1 && rectPixels >= 0 &&
               rectPixels <= std::int64_t(((std::uint64_t(1) << 32) - 1) / LogTransparency()[254]);
    }

    int Channels() const { return channels_; }
    // Whether the table holds 32-bit sums.
    bool Narrow() const { return narrow_ != nullptr; }
    // Starts the table at row v (0 to height): the sums are counted from there, which changes no
    // rectangle's sum, only where the running sums start.
    void Begin(int v);
    // The last table row there is: the sums over raster rows up to it.
    int Last() const { return last_; }
    // Adds raster row Last() from its pixels that are neither 0 nor full (`partial`, one bit per
    // pixel in 64-bit words), making table row Last() + 1; the row windowRows back is dropped.
    void AddRow(const std::uint64_t* partial);

    // Table row v, which must lie within the window, when Narrow(): the sums over raster pixels
    // [0, u) x [Begin, v) at u, modulo 2^32.
    const std::uint32_t* NarrowRow(int v) const { return narrow_.get() + Slot(v) * stride_; }
    // Adds to `logs` (Channels() of them) `sign` (+1 or -1) times the sum over raster pixels
    // [u0, u1) x [v0, v1), which lie within the raster, with table rows v0 and v1 in the window.
    void AddRect(int u0, int v0, int u1, int v1, std::uint64_t sign, std::uint64_t* logs) const
    {
        if (narrow_) {
            // One channel; the rectangle's true sum is below 2^32, so its difference modulo 2^32 is it.
            const std::uint32_t* top = NarrowRow(v0);
            const std::uint32_t* bottom = NarrowRow(v1);
            const std::uint32_t sum = bottom[u1] - bottom[u0] - top[u1] + top[u0];
            logs[0] += sign * sum;
            return;
        }
        const std::uint64_t* top = sums_.get() + Slot(v0) * stride_;
        const std::uint64_t* bottom = sums_.get() + Slot(v1) * stride_;
        const std::size_t a = std::size_t(u0 * channels_);
        const std::size_t b = std::size_t(u1 * channels_);
        for (int ch = 0; ch < channels_; ++ch)
            logs[ch] += sign * (bottom[b + std::size_t(ch)] - bottom[a + std::size_t(ch)] - top[b + std::size_t(ch)] +
                                top[a + std::size_t(ch)]);
    }
    // The opaque colour `solid` drawn once over `d` with the union coverage the sums `logs` give:
    // s + (d - s) prod(1 - c_i) per channel, rounded once.
    std::uint32_t Draw(std::uint32_t solid, std::uint32_t d, const std::uint64_t* logs) const
    {
        if (channels_ != 1)
            return DrawChannels(solid, d, logs);
        return BlendOnce(solid, d, Transparency(logs[0]));
    }
    // The opaque colour `solid` over `d` with transparency p (0 to 1) in every channel:
    // s + (d - s) p per channel, rounded once. Called for every pixel of the rim: kept inline,
    // the four channels at once.
    static std::uint32_t BlendOnce(std::uint32_t solid, std::uint32_t d, float p)
    {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const auto widen = [&](std::uint32_t x) {
            const __m128i bytes = _mm_cvtsi32_si128(int(x));
            return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        };
        const __m128 s = widen(solid);
        const __m128 v =
            _mm_add_ps(_mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(widen(d), s), _mm_set1_ps(p))), _mm_set1_ps(0.5f));
        const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), zero);
        return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
#else
        const float ps[4] = {p, p, p, p};
        return Blend(solid, d, ps);
#endif
    }
    // prod(1 - c_i) from the sum of the -ln(1 - c_i), in units of 2^-kLogBits.
    static float Transparency(std::uint64_t log)
    {
        static const float* const high = ExpHigh();
        static const float* const low = ExpLow();
        return log > kMaxLog ? 0.0f
                             : high[std::size_t(log >> kLowBits)] * low[std::size_t(log & ((1u << kLowBits) - 1))];
    }

    // -ln(1 - c / 255) in units of 2^-kLogBits for coverage c, and for c = 255 a stand-in for
    // infinity that 2^23 of them still do not overflow: one channel of subpixel coverage can be
    // full where the others are not.
    static constexpr int kLogBits = 18;
    static const std::array<std::uint64_t, 256>& LogTransparency();
    // exp(-x) for x = log * 2^-kLogBits as the product of two table entries, one for the high and
    // one for the low bits; beyond kMaxLog the product is below 2^-30 and counts as 0.
    static constexpr int kLowBits = 10;
    static constexpr std::uint64_t kMaxLog = std::uint64_t(24) << kLogBits;

private:
    std::size_t Slot(int v) const
    {
        return std::size_t(v) % windowRows_;
    }
    std::uint32_t DrawChannels(std::uint32_t solid, std::uint32_t d, const std::uint64_t* logs) const;
    static std::uint32_t Blend(std::uint32_t solid, std::uint32_t d, const float* p);
    static const float* ExpHigh();
    static const float* ExpLow();
    template <typename Sum>
    void AddRowOneChannel(Sum* row, const Sum* above, const unsigned char* line, const std::uint64_t* partial,
                          std::size_t words) const;

    const unsigned char* raster_;
    std::size_t rasterStride_;
    int bytesPerPixel_;
    int width_;
    int height_;
    int channels_;
    std::size_t stride_ = 0;
    std::size_t windowRows_;
    int last_ = 0;
    std::unique_ptr<std::uint64_t[]> sums_;    // windowRows rows of (width + 1) x channels
    std::unique_ptr<std::uint32_t[]> narrow_;  // instead of sums_: one channel, 32-bit sums
};

// A pixel of a raster row with partial coverage and its logarithm (see CCopyUnion).
struct CPartialLog {
    std::uint32_t u;
    std::uint32_t log;
};

// Sums of the same logarithms down each raster column over a window of rows [v0, v1) that moves
// down the raster, for one channel in 32 bits (modular, as the narrow table: only sums that stay
// below 2^32 are read). Moving the window adds the rows that enter and takes away the rows that
// leave, each by its partial pixels alone: a row costs its antialiased rim, not its width. A
// rectangle of shifts no wider than kMostColumns is then one short run of column sums, read at
// once, with no table of the whole raster to build.
class CColumnSums {
public:
    static constexpr int kMostColumns = 16;
    // The raster's partial pixels row by row: row v's are entries [rowStart[v], rowStart[v + 1]).
    // `pad` columns of zeros lie before and after the raster's, so that runs reaching outside it
    // read them.
    CColumnSums(const CPartialLog* entries, const std::uint32_t* rowStart, int width, int height, int pad);
    // Moves the window to the rows [v0, v1) (clamped to the raster); both ends only move down.
    void MoveTo(int v0, int v1)
    {
        v0 = std::max(v0, 0);
        v1 = std::min(v1, height_);
        if (v0 >= end_ || v1 <= begin_) {
            // No row in common: the window starts afresh.
            if (end_ > begin_)
                std::fill(sums_.begin(), sums_.end(), 0u);
            begin_ = end_ = v0;
        }
        for (; begin_ < v0; ++begin_)
            AddRow(begin_, ~std::uint32_t(0));
        for (; end_ < v1; ++end_)
            AddRow(end_, 1);
    }
    // The sum of the columns [u, u + count) for -pad <= u and u + count <= width + pad, count at
    // most kMostColumns.
    std::uint32_t Sum(int u, int count) const
    {
        const std::uint32_t* at = sums_.data() + std::ptrdiff_t(u + pad_);
#if defined(__SSE2__)
        __m128i total = _mm_setzero_si128();
        for (int q = 0; q < count; q += 4) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + q));
            if (count - q < 4)
                x = _mm_and_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailMask + 4 * (count - q))));
            total = _mm_add_epi32(total, x);
        }
        total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(1, 0, 3, 2)));
        total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
        return std::uint32_t(_mm_cvtsi128_si32(total));
#else
        std::uint32_t total = 0;
        for (int q = 0; q < count; ++q)
            total += at[q];
        return total;
#endif
    }

private:
    void AddRow(int v, std::uint32_t sign)
    {
        std::uint32_t* sums = sums_.data() + pad_;
        for (std::uint32_t i = rowStart_[v], end = rowStart_[v + 1]; i < end; ++i)
            sums[entries_[i].u] += sign * entries_[i].log;
    }
    // Four masks for each of 1 to 3 columns left in a vector (the first four entries unused).
    static const std::uint32_t kTailMask[16];

    const CPartialLog* entries_;
    const std::uint32_t* rowStart_;
    int height_;
    std::ptrdiff_t pad_;
    int begin_ = 0;
    int end_ = 0;
    std::vector<std::uint32_t> sums_;
};

}  // namespace vitrelle::gfx
