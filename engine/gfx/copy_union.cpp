// SPDX-License-Identifier: MIT
#include "gfx/copy_union.h"
#include "gfx/parallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vitrelle::gfx {

namespace {

constexpr int kLowBits = CCopyUnion::kLowBits;
constexpr std::uint64_t kMaxLog = CCopyUnion::kMaxLog;

struct CExpTables {
    std::vector<float> high;
    std::array<float, 1u << kLowBits> low{};
    CExpTables() : high(std::size_t(kMaxLog >> kLowBits) + 1)
    {
        const double unit = std::ldexp(1.0, -CCopyUnion::kLogBits);
        for (std::size_t i = 0; i < high.size(); ++i)
            high[i] = float(std::exp(-double(i << kLowBits) * unit));
        for (std::size_t i = 0; i < low.size(); ++i)
            low[i] = float(std::exp(-double(i) * unit));
    }
};

const CExpTables& ExpTables()
{
    static const CExpTables tables;
    return tables;
}

}  // namespace

const std::array<std::uint64_t, 256>& CCopyUnion::LogTransparency()
{
    static const auto table = [] {
        std::array<std::uint64_t, 256> t{};
        for (int c = 1; c < 255; ++c)
            t[std::size_t(c)] = std::uint64_t(std::llround(-std::log1p(-c / 255.0) * std::ldexp(1.0, kLogBits)));
        t[255] = std::uint64_t(1) << 40;
        return t;
    }();
    return table;
}

CCopyUnion::CCopyUnion(const std::uint32_t* raster, std::size_t rasterStride, int width, int height, int channels,
                       std::int64_t rectPixels)
    : raster_(raster),
      rasterStride_(rasterStride),
      width_(width),
      height_(height),
      channels_(channels),
      rectPixels_(rectPixels)
{
    high_ = ExpTables().high.data();
    low_ = ExpTables().low.data();
    SwitchTo(channels);
}

void CCopyUnion::SwitchTo(int channels)
{
    // Left uninitialised but for the first row: SumRow writes every other.
    // Only pixels short of full coverage are summed, each adding at most the logarithm of 254.
    channels_ = channels;
    stride_ = (std::size_t(width_) + 1) * std::size_t(channels_);
    const std::size_t size = stride_ * (std::size_t(height_) + 1);
    const bool narrow = channels == 1 && rectPixels_ >= 0 &&
                        rectPixels_ <= std::int64_t(((std::uint64_t(1) << 32) - 1) / LogTransparency()[254]);
    sums_.reset();
    narrow_.reset();
    if (narrow) {
        narrow_.reset(new std::uint32_t[size]);
        std::fill_n(narrow_.get(), stride_, 0);
    } else {
        sums_.reset(new std::uint64_t[size]);
        std::fill_n(sums_.get(), stride_, 0);
    }
}

void CCopyUnion::SwitchToFourChannels()
{
    SwitchTo(4);
}

void CCopyUnion::Accumulate()
{
    // Column by column, so that threads take strips of columns.
    constexpr std::size_t kStrip = 512;
    const int strips = int((stride_ + kStrip - 1) / kStrip);
    ParallelFor(strips, [&](int i) {
        const std::size_t first = std::size_t(i) * kStrip;
        const std::size_t end = std::min(stride_, first + kStrip);
        const auto accumulate = [&](auto* sums) {
            for (int v = 1; v <= height_; ++v) {
                const auto* above = sums + std::size_t(v - 1) * stride_;
                auto* row = sums + std::size_t(v) * stride_;
                for (std::size_t j = first; j < end; ++j)
                    row[j] += above[j];
            }
        };
        if (narrow_)
            accumulate(narrow_.get());
        else
            accumulate(sums_.get());
    });
}

template <typename Sum>
void CCopyUnion::SumRowOneChannel(Sum* sums, const std::uint32_t* line, const std::uint64_t* partial, std::size_t words)
{
    // Between two partial pixels the sum stays as it is: whole stretches are filled at once.
    const auto& logOf = LogTransparency();
    Sum sum = 0;
    int next = 0;
    bool unequal = false;
    for (std::size_t w = 0; w < words; ++w)
        for (std::uint64_t bits = partial[w]; bits != 0; bits &= bits - 1) {
            const int u = int(w * 64) + __builtin_ctzll(bits);
            std::fill(sums + next, sums + u + 1, sum);
            const std::uint32_t c = line[u];
            unequal |= c != (c & 0xFF) * 0x01010101u;
            sum += Sum(logOf[c & 0xFF]);
            next = u + 1;
        }
    std::fill(sums + next, sums + width_ + 1, sum);
    if (unequal)
        unequal_.store(true, std::memory_order_relaxed);
}

void CCopyUnion::SumRow(int v, const std::uint64_t* partial)
{
    const auto& logOf = LogTransparency();
    const std::uint32_t* line = raster_ + std::size_t(v) * rasterStride_;
    const std::size_t words = (std::size_t(width_) + 63) / 64;
    if (narrow_) {
        SumRowOneChannel(narrow_.get() + std::size_t(v + 1) * stride_, line, partial, words);
        return;
    }
    std::uint64_t* sums = sums_.get() + std::size_t(v + 1) * stride_;
    if (channels_ == 1) {
        SumRowOneChannel(sums, line, partial, words);
        return;
    }
    std::uint64_t sum[4] = {0, 0, 0, 0};
    int next = 0;
    const auto fillTo = [&](int end) {
        for (; next <= end; ++next)
            std::copy(sum, sum + 4, sums + std::size_t(next) * 4);
    };
    for (std::size_t w = 0; w < words; ++w)
        for (std::uint64_t bits = partial[w]; bits != 0; bits &= bits - 1) {
            const int u = int(w * 64) + __builtin_ctzll(bits);
            fillTo(u);
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += logOf[(line[u] >> (8 * ch)) & 0xFF];
        }
    fillTo(width_);
}

std::uint32_t CCopyUnion::DrawChannels(std::uint32_t solid, std::uint32_t d, const std::uint64_t* logs) const
{
    float p[4];
    for (int ch = 0; ch < 4; ++ch)
        p[ch] = Transparency(logs[ch]);
    return Blend(solid, d, p);
}

std::uint32_t CCopyUnion::Blend(std::uint32_t solid, std::uint32_t d, const float* p)
{
    std::uint32_t out = 0;
    for (int ch = 0, shift = 0; ch < 4; ++ch, shift += 8) {
        const float s = float((solid >> shift) & 0xFF);
        const float v = s + (float((d >> shift) & 0xFF) - s) * p[ch] + 0.5f;
        out |= std::uint32_t(v) << shift;  // v lies between the two bytes s and d, plus 0.5
    }
    return out;
}

}  // namespace vitrelle::gfx
