// SPDX-License-Identifier: MIT
#include "render.h"
#include "render_stop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace vitrelle {
namespace {

// Every style with a canvas colour the passes never draw.
struct StopCase {
    const char* name;
    std::int32_t style;
};

class RenderStop : public ::testing::TestWithParam<StopCase> {
protected:
    // A null flag renders with no stop scope at all, which gives the reference picture.
    std::shared_ptr<CVLBitmap> RenderWith(const std::atomic<bool>* stop)
    {
        CVLParams params;
        params.SetStyle(GetParam().style);
        // The opaque canvas colour doubles as a marker: the tests count a pixel as drawn when it
        // differs from this value.
        params.canvasFill.color = 0xFF123456;
        params.fontSize = 24;
        CVLRenderContext context;
        if (stop == nullptr)
            return Render(context, u"Stop 止", params);
        // The scope must outlive the Render call. The returned image is produced first, then the
        // scope is destroyed on leaving the function.
        const CRenderStopScope scope(*stop);
        return Render(context, u"Stop 止", params);
    }
};

TEST_P(RenderStop, ARaisedFlagLeavesTheCanvasAlone)
{
    // Raised before rendering starts, so no pass may leave a mark.
    const std::atomic<bool> stop{true};
    const std::shared_ptr<CVLBitmap> image = RenderWith(&stop);
    // A stopped render still returns a valid bitmap, not null.
    ASSERT_TRUE(image && image->IsValid());
    int drawn = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x)
            drawn += image->GetPixel(x, y) != 0xFF123456;
    EXPECT_EQ(drawn, 0);
    // The flag itself is still true here, so a false answer can only come from the scope having
    // ended.
    EXPECT_FALSE(CRenderStopScope::StopRequested()) << "the scope ends with its render";
}

TEST_P(RenderStop, ALoweredFlagChangesNothing)
{
    const std::atomic<bool> stop{false};
    const std::shared_ptr<CVLBitmap> scoped = RenderWith(&stop);
    const std::shared_ptr<CVLBitmap> plain = RenderWith(nullptr);
    ASSERT_TRUE(scoped && plain);
    // Sizes must match first, since the loop below reads both images by the plain one's bounds.
    ASSERT_EQ(scoped->Width(), plain->Width());
    ASSERT_EQ(scoped->Height(), plain->Height());
    int differ = 0;
    int drawn = 0;
    for (int y = 0; y < plain->Height(); ++y)
        for (int x = 0; x < plain->Width(); ++x) {
            differ += scoped->GetPixel(x, y) != plain->GetPixel(x, y);
            drawn += plain->GetPixel(x, y) != 0xFF123456;
        }
    EXPECT_EQ(differ, 0);
    // Guards against two blank canvases passing as equal.
    EXPECT_GT(drawn, 0) << "the text was drawn";
}

// Each style runs both tests, so the raised and the lowered flag are tried on all five.
INSTANTIATE_TEST_SUITE_P(Styles, RenderStop,
                         ::testing::Values(StopCase{"Plain", CVLParams::kPlain},
                                           StopCase{"Outline", CVLParams::kOutline},
                                           StopCase{"Outline2", CVLParams::kOutline2},
                                           StopCase{"Shadow", CVLParams::kShadow},
                                           StopCase{"Shadow2", CVLParams::kShadow2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle
