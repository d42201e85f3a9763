// SPDX-License-Identifier: MIT
// The table of summed logarithms behind the outline union: in 32 bits when every rectangle read
// from it stays below 2^32, and then reading the very sums the 64-bit table gives, even where the
// running sums wrap around; in 64 bits otherwise.
#include "gfx/copy_union.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vitrelle::gfx {
namespace {

struct TableCase {
    const char* name;
    int channels;
    std::int64_t rectPixels;
    bool narrow;
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyUnionTableTest : public ::testing::TestWithParam<TableCase> {};

// The most pixels of coverage 254 whose logarithms stay below 2^32.
std::int64_t MostNarrowPixels()
{
    return std::int64_t(((std::uint64_t(1) << 32) - 1) / CCopyUnion::LogTransparency()[254]);
}

TEST_P(CopyUnionTableTest, ReadsTheSumsOfTheWideTable)
{
    const TableCase& c = GetParam();
    // Mostly the heaviest partial coverage, so that the running sums wrap around 2^32 many times
    // over, with some empty, full and lighter pixels between.
    constexpr int kWidth = 300;
    constexpr int kHeight = 120;
    std::mt19937 random(7);
    std::vector<std::uint32_t> raster(std::size_t(kWidth) * kHeight);
    std::vector<std::uint64_t> partial(std::size_t(kHeight) * ((kWidth + 63) / 64), 0);
    for (int v = 0; v < kHeight; ++v)
        for (int u = 0; u < kWidth; ++u) {
            const std::uint32_t pick = random() % 10;
            const std::uint32_t c0 = pick < 7 ? 254 : pick == 7 ? 0 : pick == 8 ? 255 : 1 + random() % 253;
            raster[std::size_t(v) * kWidth + std::size_t(u)] = c0 * 0x01010101u;
            if (c0 != 0 && c0 != 255)
                partial[std::size_t(v) * ((kWidth + 63) / 64) + std::size_t(u / 64)] |= std::uint64_t(1) << (u % 64);
        }
    const auto build = [&](CCopyUnion& table) {
        for (int v = 0; v < kHeight; ++v)
            table.SumRow(v, partial.data() + std::size_t(v) * ((kWidth + 63) / 64));
        table.Accumulate();
    };
    CCopyUnion table(raster.data(), kWidth, kWidth, kHeight, c.channels, c.rectPixels);
    CCopyUnion wide(raster.data(), kWidth, kWidth, kHeight, c.channels, -1);
    build(table);
    build(wide);
    ASSERT_EQ(table.Narrow(), c.narrow);
    ASSERT_FALSE(wide.Narrow());

    // Rectangles up to the promised size, of every shape from a row to a square, anywhere, also
    // taken away as the hole of a ring is.
    const std::int64_t most = std::min<std::int64_t>(c.rectPixels, std::int64_t(kWidth) * kHeight);
    int checked = 0;
    for (int w = 1; w <= kWidth; w += 1 + w / 3)
        for (std::uint64_t sign : {std::uint64_t(1), ~std::uint64_t(0)}) {
            const int h = int(std::min<std::int64_t>(kHeight, most / w));
            if (h < 1)
                continue;
            const int u0 = int(random() % std::uint32_t(kWidth - w + 1));
            const int v0 = int(random() % std::uint32_t(kHeight - h + 1));
            std::uint64_t got[4] = {3, 3, 3, 3};
            std::uint64_t want[4] = {3, 3, 3, 3};
            table.AddRect(u0, v0, u0 + w, v0 + h, sign, got);
            wide.AddRect(u0, v0, u0 + w, v0 + h, sign, want);
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(got[ch], want[ch]) << w << " x " << h << " at " << u0 << ", " << v0;
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CopyUnionTableTest,
                         ::testing::Values(TableCase{"OneChannelFewCopies", 1, 121, true},
                                           TableCase{"OneChannelAtTheLimit", 1, MostNarrowPixels(), true},
                                           TableCase{"OneChannelPastTheLimit", 1, MostNarrowPixels() + 1, false},
                                           TableCase{"OneChannelWholeRaster", 1, 300 * 120, false},
                                           TableCase{"FourChannelsFewCopies", 4, 121, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::gfx
