// SPDX-License-Identifier: MIT
// Large canvases on memory of their own advised for huge pages: which part is advised, that the
// bytes start at zero and are writable to the last, that a canvas of that size really lies there,
// and that the memory goes back to the system with the bitmap.
#include "gfx/bitmap.h"
#include "gfx/graphics.h"
#include "gfx/zeroed_pages.h"
#include "support/memory_maps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vitrelle {
namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr std::size_t kHuge = CZeroedPages::kHugePage;

using test::HugePagesOffered;

struct CMapping {
    bool found = false;
    std::string flags;  // the VmFlags line of /proc/self/smaps
};

// The mapping of this process that holds `address`.
CMapping MappingOf(const void* address)
{
    const auto mappings = test::MemoryMappings();
    const test::CMemoryMapping* mapping = test::MappingHolding(mappings, address);
    return mapping != nullptr ? CMapping{true, mapping->flags} : CMapping{};
}

struct AdviceCase {
    const char* name;
    std::size_t size;
    std::size_t advised;  // with huge pages on
};

void PrintTo(const AdviceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZeroedPagesTest : public ::testing::TestWithParam<AdviceCase> {};

// Whole huge pages are advised; a last partial one only when it wastes at most an eighth of the
// block. Every byte reads zero and takes a write.
TEST_P(ZeroedPagesTest, AdvisesWholeHugePagesAndStartsAtZero)
{
    const AdviceCase& c = GetParam();
    const auto block = CZeroedPages::Allocate(c.size);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), c.size);
    EXPECT_EQ(block->HugeAdvised(), HugePagesOffered() ? c.advised : 0);
    if (block->HugeAdvised() > 0) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->data()) % kHuge, 0u) << "not on a huge page boundary";
    }
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < c.size; i += 997)
        nonzero += block->data()[i] != 0;
    EXPECT_EQ(nonzero + block->data()[c.size - 1], 0u);
    block->data()[0] = 1;
    block->data()[c.size - 1] = 2;
    EXPECT_EQ(block->data()[c.size - 1], 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZeroedPagesTest,
                         ::testing::Values(AdviceCase{"OneByte", 1, 0},
                                           AdviceCase{"ThreeQuartersOfAHugePage", kHuge / 4 * 3, 0},
                                           AdviceCase{"JustUnderAHugePage", kHuge - 5000, kHuge},
                                           AdviceCase{"OneHugePage", kHuge, kHuge},
                                           AdviceCase{"TwentyLinesCanvas", 896 * 1280 * 4, 2 * kHuge},
                                           AdviceCase{"LastPageWastesLittle", 15 * kMiB + 1, 16 * kMiB},
                                           AdviceCase{"LastPageWastesMuch", 14 * kMiB + 1, 14 * kMiB}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DenseHeadCase {
    const char* name;
    std::size_t size;
    std::size_t dense;
    std::size_t advised;  // with huge pages on
};

void PrintTo(const DenseHeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZeroedPagesDenseHeadTest : public ::testing::TestWithParam<DenseHeadCase> {};

// The dense head's whole huge pages are advised, and the first one whole even when the block
// ends inside it; past the first, a partial huge page and the sparse bytes after the head keep
// small pages. Every byte reads zero and takes a write.
TEST_P(ZeroedPagesDenseHeadTest, AdvisesTheDenseHeadsHugePages)
{
    const DenseHeadCase& c = GetParam();
    const auto block = CZeroedPages::AllocateDenseHead(c.size, c.dense);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), c.size);
    EXPECT_EQ(block->HugeAdvised(), HugePagesOffered() ? c.advised : 0);
    if (block->HugeAdvised() > 0) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->data()) % kHuge, 0u) << "not on a huge page boundary";
        const CMapping head = MappingOf(block->data() + block->HugeAdvised() - 1);
        EXPECT_NE(head.flags.find(" hg"), std::string::npos) << head.flags;
    }
    if (c.size > c.advised) {
        const CMapping rest = MappingOf(block->data() + c.advised);
        ASSERT_TRUE(rest.found);
        EXPECT_EQ(rest.flags.find(" hg"), std::string::npos) << rest.flags;
    }
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < c.size; i += 997)
        nonzero += block->data()[i] != 0;
    EXPECT_EQ(nonzero + block->data()[c.size - 1], 0u);
    block->data()[c.size - 1] = 2;
    EXPECT_EQ(block->data()[c.size - 1], 2);
}

// Deflate streams' state is about 300 KB a stream; the output room after it runs to the
// image's size.
INSTANTIATE_TEST_SUITE_P(Sizes, ZeroedPagesDenseHeadTest,
                         ::testing::Values(DenseHeadCase{"OneStreamAlone", 300 * 1024, 290 * 1024, kHuge},
                                           DenseHeadCase{"OneStreamAndItsOutput", 700 * 1024, 290 * 1024, kHuge},
                                           DenseHeadCase{"EightStreamsOfALargeImage", 12 * kMiB, 8 * 300 * 1024, kHuge},
                                           DenseHeadCase{"SixteenStreams", 20 * kMiB, 16 * 300 * 1024, 2 * kHuge},
                                           DenseHeadCase{"WholeHugePages", 6 * kMiB, 2 * kHuge, 2 * kHuge},
                                           DenseHeadCase{"NothingDense", 3 * kMiB, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZeroedPagesTest, RefusesNothingAndTheImpossible)
{
    EXPECT_FALSE(CZeroedPages::Allocate(0));
    EXPECT_FALSE(CZeroedPages::Allocate(SIZE_MAX - 4096));
}

// A canvas of a huge page and more lies on advised memory, draws to its last pixel, and gives
// its mapping back when it goes; a small one stays with Cairo's own allocation.
TEST(ZeroedPagesTest, LargeCanvasLiesOnHugePagesUntilItGoes)
{
    if (!HugePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off on this system";
    const void* data = nullptr;
    {
        auto bitmap = CVLBitmap::Create(896, 1280);
        ASSERT_TRUE(bitmap->IsValid());
        data = cairo_image_surface_get_data(bitmap->Surface());
        const CMapping mapping = MappingOf(data);
        ASSERT_TRUE(mapping.found);
        EXPECT_NE(mapping.flags.find(" hg"), std::string::npos) << mapping.flags;
        EXPECT_EQ(bitmap->GetPixel(895, 1279), 0u);
        CVLGraphics g(bitmap);
        g.FillRectangle(CVLBrush::Solid(0xff2040ff), {890, 1270, 6, 10});
        EXPECT_EQ(bitmap->GetPixel(895, 1279), 0xff2040ffu);
        EXPECT_EQ(bitmap->GetPixel(889, 1279), 0u);
    }
    const CMapping after = MappingOf(data);
    EXPECT_FALSE(after.found && after.flags.find(" hg") != std::string::npos) << "the canvas's memory stayed mapped";

    auto small = CVLBitmap::Create(200, 100);
    const CMapping mapping = MappingOf(cairo_image_surface_get_data(small->Surface()));
    EXPECT_EQ(mapping.flags.find(" hg"), std::string::npos) << mapping.flags;
}

}  // namespace
}  // namespace vitrelle
