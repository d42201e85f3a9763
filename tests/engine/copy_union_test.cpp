// SPDX-License-Identifier: MIT
// The table of summed logarithms behind the outline union: in 32 bits when every rectangle read
// from it stays below 2^32, and then reading the very sums the 64-bit table gives, even where the
// running sums wrap around; in 64 bits otherwise; the same from one byte a pixel as from 32-bit
// pixels; a window of a few rows moving down the raster reads what the whole table reads; and so
// do the column sums that slide down it.
#include "gfx/copy_union.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    int windowRows = 0;  // 0: the whole table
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

// Mostly the heaviest partial coverage, so that the running sums wrap around 2^32 many times
// over, with some empty, full and lighter pixels between: 32-bit pixels with equal channels,
// the same coverage one byte a pixel, and the partial pixels' bits.
struct CTestRaster {
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 120;
    static constexpr std::size_t kWords = (kWidth + 63) / 64;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight);
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight);
    std::vector<std::uint64_t> partial = std::vector<std::uint64_t>(kHeight * kWords, 0);

    explicit CTestRaster(std::mt19937& random)
    {
        for (int v = 0; v < kHeight; ++v)
            for (int u = 0; u < kWidth; ++u) {
                const std::uint32_t pick = random() % 10;
                const std::uint32_t c0 = pick < 7 ? 254 : pick == 7 ? 0 : pick == 8 ? 255 : 1 + random() % 253;
                pixels[std::size_t(v) * kWidth + std::size_t(u)] = c0 * 0x01010101u;
                bytes[std::size_t(v) * kWidth + std::size_t(u)] = std::uint8_t(c0);
                if (c0 != 0 && c0 != 255)
                    partial[std::size_t(v) * kWords + std::size_t(u / 64)] |= std::uint64_t(1) << (u % 64);
            }
    }
    const unsigned char* Pixels() const { return reinterpret_cast<const unsigned char*>(pixels.data()); }
    // Adds raster rows to `table` until its last row is `last`.
    void AddRowsTo(CCopyUnion& table, int last) const
    {
        while (table.Last() < last)
            table.AddRow(partial.data() + std::size_t(table.Last()) * kWords);
    }
};

TEST_P(CopyUnionTableTest, ReadsTheSumsOfTheWideTable)
{
    const TableCase& c = GetParam();
    constexpr int kWidth = CTestRaster::kWidth;
    constexpr int kHeight = CTestRaster::kHeight;
    std::mt19937 random(7);
    const CTestRaster raster(random);
    const int window = c.windowRows > 0 ? c.windowRows : kHeight + 1;
    CCopyUnion table(raster.Pixels(), kWidth * 4, 4, kWidth, kHeight, c.channels, c.rectPixels, window);
    CCopyUnion wide(raster.Pixels(), kWidth * 4, 4, kWidth, kHeight, c.channels, -1, kHeight + 1);
    // One byte a pixel holds the same one-channel coverage.
    CCopyUnion bytes(raster.bytes.data(), kWidth, 1, kWidth, kHeight, 1, c.rectPixels, window);
    ASSERT_EQ(table.Narrow(), c.narrow);
    ASSERT_EQ(bytes.Narrow(), c.rectPixels <= MostNarrowPixels());
    ASSERT_FALSE(wide.Narrow());
    wide.Begin(0);
    raster.AddRowsTo(wide, kHeight);
    // The window starts below the first row, as a band of rows does: no rectangle's sum changes.
    const int start = c.windowRows > 0 ? 5 : 0;
    table.Begin(start);
    bytes.Begin(start);

    // Rectangles up to the promised size, of every shape from a row to a square, anywhere the
    // table rows are at hand, also taken away as the hole of a ring is.
    const std::int64_t most = std::min<std::int64_t>(c.rectPixels, std::int64_t(kWidth) * kHeight);
    int checked = 0;
    for (int w = 1; w <= kWidth; w += 1 + w / 3)
        for (std::uint64_t sign : {std::uint64_t(1), ~std::uint64_t(0)}) {
            const int tallest = std::min(kHeight - start, window - 1);
            const int h = int(std::min<std::int64_t>(tallest, most / w));
            if (h < 1)
                continue;
            // A window moves down only: rows it has dropped are not read again.
            const int lowest = std::max(start, table.Last() - window + 1);
            if (lowest > kHeight - h)
                continue;
            const int u0 = int(random() % std::uint32_t(kWidth - w + 1));
            const int v0 = lowest + int(random() % std::uint32_t(kHeight - h - lowest + 1));
            raster.AddRowsTo(table, std::max(table.Last(), v0 + h));
            raster.AddRowsTo(bytes, std::max(bytes.Last(), v0 + h));
            std::uint64_t got[4] = {3, 3, 3, 3};
            std::uint64_t fromBytes[4] = {3, 3, 3, 3};
            std::uint64_t want[4] = {3, 3, 3, 3};
            table.AddRect(u0, v0, u0 + w, v0 + h, sign, got);
            bytes.AddRect(u0, v0, u0 + w, v0 + h, sign, fromBytes);
            wide.AddRect(u0, v0, u0 + w, v0 + h, sign, want);
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(got[ch], want[ch]) << w << " x " << h << " at " << u0 << ", " << v0;
            EXPECT_EQ(fromBytes[0], want[0]) << "one byte a pixel, " << w << " x " << h << " at " << u0 << ", " << v0;
            ++checked;
        }
    EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(Table, CopyUnionTableTest,
                         ::testing::Values(TableCase{"OneChannelFewCopies", 1, 121, true},
                                           TableCase{"OneChannelAtTheLimit", 1, MostNarrowPixels(), true},
                                           TableCase{"OneChannelPastTheLimit", 1, MostNarrowPixels() + 1, false},
                                           TableCase{"OneChannelWholeRaster", 1, 300 * 120, false},
                                           TableCase{"FourChannelsFewCopies", 4, 121, false},
                                           TableCase{"OneChannelWindow", 1, 121, true, 13},
                                           TableCase{"OneChannelWideWindow", 1, 300 * 120, false, 13},
                                           TableCase{"FourChannelsWindow", 4, 121, false, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

// Column sums moved down the raster read, for every run of up to kMostColumns columns, the sum
// the wide table gives for the same rectangle: windows that step down a row at a time, that jump
// past their old rows, and runs reaching into the padding on either side.
struct ColumnCase {
    const char* name;
    int rows;  // the window's height
    int step;  // how far it moves down between reads
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyUnionColumnSumsTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(CopyUnionColumnSumsTest, ReadTheSumsOfTheWideTable)
{
    const ColumnCase& c = GetParam();
    constexpr int kWidth = CTestRaster::kWidth;
    constexpr int kHeight = CTestRaster::kHeight;
    constexpr int kPad = 12;
    std::mt19937 random(11);
    const CTestRaster raster(random);
    CCopyUnion wide(raster.bytes.data(), kWidth, 1, kWidth, kHeight, 1, -1, kHeight + 1);
    wide.Begin(0);
    raster.AddRowsTo(wide, kHeight);
    // The partial pixels row by row with their logarithms.
    std::vector<CPartialLog> entries;
    std::vector<std::uint32_t> rowStart;
    for (int v = 0; v < kHeight; ++v) {
        rowStart.push_back(std::uint32_t(entries.size()));
        for (int u = 0; u < kWidth; ++u)
            if (raster.partial[std::size_t(v) * CTestRaster::kWords + std::size_t(u / 64)] >> (u % 64) & 1)
                entries.push_back(
                    {std::uint32_t(u),
                     std::uint32_t(
                         CCopyUnion::LogTransparency()[raster.bytes[std::size_t(v) * kWidth + std::size_t(u)]])});
    }
    rowStart.push_back(std::uint32_t(entries.size()));
    CColumnSums columns(entries.data(), rowStart.data(), kWidth, kHeight, kPad);

    int checked = 0;
    // The window's top from above the raster to past its bottom, so that it is clamped at both ends.
    for (int top = -c.rows + 1; top < kHeight; top += c.step) {
        columns.MoveTo(top, top + c.rows);
        const int v0 = std::max(top, 0);
        const int v1 = std::min(top + c.rows, kHeight);
        for (int count = 1; count <= CColumnSums::kMostColumns; ++count) {
            const int u = -kPad + int(random() % std::uint32_t(kWidth + 2 * kPad - count + 1));
            const int u0 = std::max(u, 0);
            const int u1 = std::min(u + count, kWidth);
            std::uint64_t want = 0;
            if (u0 < u1 && v0 < v1)
                wide.AddRect(u0, v0, u1, v1, 1, &want);
            EXPECT_EQ(columns.Sum(u, count), std::uint32_t(want))
                << count << " columns from " << u << ", rows " << v0 << " to " << v1;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Windows, CopyUnionColumnSumsTest,
                         ::testing::Values(ColumnCase{"ElevenRowsStepByStep", 11, 1},
                                           ColumnCase{"FiveRowsEveryThirdRow", 5, 3},
                                           ColumnCase{"ThreeRowsJumpingPast", 3, 7}, ColumnCase{"OneRow", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::gfx
