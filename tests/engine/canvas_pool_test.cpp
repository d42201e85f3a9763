// SPDX-License-Identifier: MIT
// Canvases on memory handed back by the image before: which block a canvas gets, that a canvas on
// a block drawn into before starts clear and draws the same picture as one on fresh memory, and
// that a bitmap going on another thread hands its memory back.
#include "gfx/canvas_pool.h"
#include "image.h"
#include "render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace vitrelle {
namespace {

std::u16string TwentyLines(const std::u16string& last = u"")
{
    std::u16string text;
    for (int i = 1; i <= 20; ++i)
        text += u"行 The quick brown fox jumps\n";
    text.append(u"最後 the end");
    text.append(last);
    return text;
}

struct CStep {
    std::u16string text;
    int style;
    float size;
};

void Apply(CVLParams& p, const CStep& step)
{
    p.fontName = u"IPAGothic";
    p.fontSize = step.size;
    p.SetStyle(step.style);
    p.outlineWidth = 2.5f;
    p.outline2Width = 2.5f;
}

struct ReuseCase {
    const char* name;
    CStep first;
    CStep second;
    bool reused;  // whether the second canvas lies on the first one's memory
};

class CanvasReuse : public ::testing::TestWithParam<ReuseCase> {};

// The first image goes before the second is rendered, as the preview lets the shown image go
// when the next one arrives.
TEST_P(CanvasReuse, SecondCanvasOnTheFirstOnesMemoryDrawsAsOnFreshMemory)
{
    const ReuseCase& c = GetParam();
    CVLRenderContext pooled;
    pooled.canvases = std::make_shared<CCanvasPool>();
    CVLParams p;
    Apply(p, c.first);
    auto first = Render(pooled, c.first.text, p);
    ASSERT_TRUE(first && first->IsValid());
    const std::uint8_t* firstMemory = PixelsOf(*first).data;
    first.reset();
    ASSERT_GT(pooled.canvases->KeptBytes(), 0u);

    const std::uint64_t reused = pooled.canvases->Reused();
    CVLParams q;
    Apply(q, c.second);
    const auto second = Render(pooled, c.second.text, q);
    ASSERT_TRUE(second && second->IsValid());
    EXPECT_EQ(pooled.canvases->Reused() - reused, c.reused ? 1u : 0u);
    if (c.reused) {
        EXPECT_EQ(PixelsOf(*second).data, firstMemory);
    }

    CVLRenderContext fresh;
    CVLParams r;
    Apply(r, c.second);
    const auto reference = Render(fresh, c.second.text, r);
    ASSERT_TRUE(reference && reference->IsValid());
    ASSERT_EQ(second->Width(), reference->Width());
    ASSERT_EQ(second->Height(), reference->Height());
    EXPECT_TRUE(second->StraightPixels() == reference->StraightPixels());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanvasReuse,
    ::testing::Values(ReuseCase{"SameTextAgain", {TwentyLines(), 0, 48}, {TwentyLines(), 0, 48}, true},
                      ReuseCase{"ALetterMore", {TwentyLines(), 0, 48}, {TwentyLines(u"s"), 0, 48}, true},
                      ReuseCase{"ALetterLess", {TwentyLines(u"s"), 0, 48}, {TwentyLines(), 0, 48}, true},
                      // Outline ink all over the memory the plain canvas then covers.
                      ReuseCase{"PlainAfterOutlines", {TwentyLines(), 2, 48}, {TwentyLines(), 0, 48}, true},
                      ReuseCase{"SmallAfterLarge", {TwentyLines(), 2, 48}, {u"A", 0, 48}, false},
                      ReuseCase{"LargeAfterSmall", {u"A", 0, 48}, {TwentyLines(), 0, 48}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TakeCase {
    const char* name;
    std::size_t kept;  // asked for by the block kept, which has its headroom over it
    std::size_t asked;
    bool reused;
};

class CanvasTake : public ::testing::TestWithParam<TakeCase> {};

// A kept block serves a canvas that fits into it and needs at least half of it; every block
// handed out is zero over the bytes asked for.
TEST_P(CanvasTake, KeptBlockServesCanvasesThatFitAndNeedHalfOfIt)
{
    const TakeCase& c = GetParam();
    CCanvasPool pool;
    std::unique_ptr<CZeroedPages> block = pool.Take(c.kept);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), c.kept + c.kept / CCanvasPool::kHeadroomDivisor);
    std::memset(block->data(), 0xA5, block->size());
    const std::uint8_t* memory = block->data();
    pool.Give(std::move(block));
    EXPECT_EQ(pool.KeptBytes(), c.kept + c.kept / CCanvasPool::kHeadroomDivisor);

    const std::unique_ptr<CZeroedPages> next = pool.Take(c.asked);
    ASSERT_TRUE(next);
    ASSERT_GE(next->size(), c.asked);
    EXPECT_EQ(pool.Reused(), c.reused ? 1u : 0u);
    EXPECT_EQ(pool.Fresh(), c.reused ? 1u : 2u);
    if (c.reused) {
        EXPECT_EQ(next->data(), memory);
    }
    // Taken, the block is no longer kept, whether it served or went back to the system.
    EXPECT_EQ(pool.KeptBytes(), 0u);
    std::size_t dirty = 0;
    for (std::size_t i = 0; i < c.asked; ++i)
        dirty += next->data()[i] != 0;
    EXPECT_EQ(dirty, 0u);
}

constexpr std::size_t kMiB = std::size_t(1) << 20;

INSTANTIATE_TEST_SUITE_P(Table, CanvasTake,
                         ::testing::Values(TakeCase{"Same", 3 * kMiB, 3 * kMiB, true},
                                           TakeCase{"WithinTheHeadroom", 3 * kMiB, 3 * kMiB + 3 * kMiB / 8, true},
                                           TakeCase{"PastTheHeadroom", 3 * kMiB, 3 * kMiB + 3 * kMiB / 8 + 1, false},
                                           TakeCase{"Half", 3 * kMiB, 3 * kMiB / 2, true},
                                           TakeCase{"UnderAThird", 3 * kMiB, kMiB, false},
                                           TakeCase{"SmallBlock", 40000, 39000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One block is kept: the one given last.
TEST(CanvasPool, KeepsTheBlockGivenLast)
{
    CCanvasPool pool;
    std::unique_ptr<CZeroedPages> a = pool.Take(kMiB);
    std::unique_ptr<CZeroedPages> b = pool.Take(2 * kMiB);
    ASSERT_TRUE(a && b);
    const std::uint8_t* memoryOfB = b->data();
    pool.Give(std::move(a));
    pool.Give(std::move(b));
    EXPECT_EQ(pool.KeptBytes(), 2 * kMiB + 2 * kMiB / CCanvasPool::kHeadroomDivisor);
    const std::unique_ptr<CZeroedPages> again = pool.Take(2 * kMiB);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data(), memoryOfB);
}

// An image made on one thread may go on another (the editor's worker draws, the interface thread
// lets go): its memory still reaches the pool.
TEST(CanvasPool, BitmapGoingOnAnotherThreadHandsItsMemoryBack)
{
    const auto pool = std::make_shared<CCanvasPool>();
    auto bitmap = CVLBitmap::Create(900, 700, CVLBitmap::Format::Argb32, pool);
    ASSERT_TRUE(bitmap->IsValid());
    const std::uint8_t* memory = PixelsOf(*bitmap).data;
    std::thread([owned = std::move(bitmap)]() mutable { owned.reset(); }).join();
    EXPECT_GE(pool->KeptBytes(), std::size_t(900) * 4 * 700);
    const auto next = CVLBitmap::Create(900, 700, CVLBitmap::Format::Argb32, pool);
    ASSERT_TRUE(next->IsValid());
    EXPECT_EQ(PixelsOf(*next).data, memory);
    EXPECT_EQ(pool->Reused(), 1u);
}

}  // namespace
}  // namespace vitrelle
