// SPDX-License-Identifier: MIT
#include "gfx/copy_union.h"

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

const float* CCopyUnion::ExpHigh()
{
    return ExpTables().high.data();
}

const float* CCopyUnion::ExpLow()
{
    return ExpTables().low.data();
}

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

CCopyUnion::CCopyUnion(const unsigned char* raster, std::size_t rasterStride, int bytesPerPixel, int width, int height,
                       int channels, std::int64_t rectPixels, int windowRows)
    : raster_(raster),
      rasterStride_(rasterStride),
      bytesPerPixel_(bytesPerPixel),
      width_(width),
      height_(height),
      channels_(channels),
      stride_((std::size_t(width) + 1) * std::size_t(channels)),
      windowRows_(std::size_t(std::max(windowRows, 2)))
{
    // Left uninitialised: Begin and AddRow write every row before it is read.
    // Only pixels short of full coverage are summed, each adding at most the logarithm of 254.
    const std::size_t size = stride_ * windowRows_;
    if (NarrowFor(channels, rectPixels))
        narrow_.reset(new std::uint32_t[size]);
    else
        sums_.reset(new std::uint64_t[size]);
}

void CCopyUnion::Begin(int v)
{
    last_ = v;
    if (narrow_)
        std::fill_n(narrow_.get() + Slot(v) * stride_, stride_, 0);
    else
        std::fill_n(sums_.get() + Slot(v) * stride_, stride_, 0);
}

namespace {

// row[j] = above[j] + add for j in [from, to), four or two sums at a time.
template <typename Sum>
void AddToRow(Sum* row, const Sum* above, std::size_t from, std::size_t to, Sum add)
{
    std::size_t j = from;
#if defined(__SSE2__)
    constexpr std::size_t lanes = 16 / sizeof(Sum);
    const __m128i a = sizeof(Sum) == 4 ? _mm_set1_epi32(int(add)) : _mm_set1_epi64x(static_cast<long long>(add));
    for (; j + lanes <= to; j += lanes) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j),
                         sizeof(Sum) == 4 ? _mm_add_epi32(x, a) : _mm_add_epi64(x, a));
    }
#endif
    for (; j < to; ++j)
        row[j] = above[j] + add;
}

}  // namespace

template <typename Sum>
void CCopyUnion::AddRowOneChannel(Sum* row, const Sum* above, const unsigned char* line, const std::uint64_t* partial,
                                  std::size_t words) const
{
    // Row v + 1 is row v plus row v's running sums along u, which stay as they are between two
    // runs of partial pixels: each stretch between them adds one sum to the row above, many
    // entries at a time, and each run's pixels step it on one by one.
    const auto& logOf = LogTransparency();
    const std::size_t step = std::size_t(bytesPerPixel_);
    Sum sum = 0;
    std::size_t next = 0;  // the first entry not yet written
    for (std::size_t w = 0; w < words; ++w)
        for (std::uint64_t bits = partial[w]; bits != 0;) {
            const int first = __builtin_ctzll(bits);
            const std::uint64_t from = bits >> first;
            const int length = ~from == 0 ? 64 - first : __builtin_ctzll(~from);
            const std::size_t u = w * 64 + std::size_t(first);
            if (next <= u)
                AddToRow(row, above, next, u + 1, sum);
            for (std::size_t i = u; i < u + std::size_t(length); ++i) {
                sum += Sum(logOf[line[i * step]]);
                row[i + 1] = above[i + 1] + sum;
            }
            next = u + std::size_t(length) + 1;
            bits = length + first == 64 ? 0 : bits & (~std::uint64_t(0) << (first + length));
        }
    AddToRow(row, above, next, std::size_t(width_) + 1, sum);
}

void CCopyUnion::AddRow(const std::uint64_t* partial)
{
    const int v = last_;
    const unsigned char* line = raster_ + std::size_t(v) * rasterStride_;
    const std::size_t words = (std::size_t(width_) + 63) / 64;
    if (narrow_) {
        AddRowOneChannel(narrow_.get() + Slot(v + 1) * stride_, narrow_.get() + Slot(v) * stride_, line, partial,
                         words);
        ++last_;
        return;
    }
    std::uint64_t* row = sums_.get() + Slot(v + 1) * stride_;
    const std::uint64_t* above = sums_.get() + Slot(v) * stride_;
    if (channels_ == 1) {
        AddRowOneChannel(row, above, line, partial, words);
        ++last_;
        return;
    }
    const auto& logOf = LogTransparency();
    std::uint64_t sum[4] = {0, 0, 0, 0};
    std::size_t next = 0;
    const auto fillTo = [&](std::size_t end) {
        for (; next <= end; ++next)
            for (std::size_t ch = 0; ch < 4; ++ch)
                row[next * 4 + ch] = above[next * 4 + ch] + sum[ch];
    };
    for (std::size_t w = 0; w < words; ++w)
        for (std::uint64_t bits = partial[w]; bits != 0; bits &= bits - 1) {
            const std::size_t u = w * 64 + std::size_t(__builtin_ctzll(bits));
            fillTo(u);
            // Four channels come from 32-bit pixels only.
            const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(line)[u];
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += logOf[(pixel >> (8 * ch)) & 0xFF];
        }
    fillTo(std::size_t(width_));
    ++last_;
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

const std::uint32_t CColumnSums::kTailMask[16] = {0, 0, 0, 0, ~0u, 0, 0, 0, ~0u, ~0u, 0, 0, ~0u, ~0u, ~0u, 0};

CColumnSums::CColumnSums(const CPartialLog* entries, const std::uint32_t* rowStart, int width, int height, int pad)
    : entries_(entries),
      rowStart_(rowStart),
      height_(height),
      pad_(pad),
      // A run read four at a time may reach three columns past the padding.
      sums_(std::size_t(width) + 2 * std::size_t(pad) + 4, 0)
{
}

}  // namespace vitrelle::gfx
