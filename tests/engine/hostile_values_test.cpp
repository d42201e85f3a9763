// SPDX-License-Identifier: MIT
#include "render.h"

#include <gtest/gtest.h>

#include <limits>

namespace vitrelle {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Values no dialog offers but a stored profile or a script can hold. None may crash, overflow or
// try to allocate gigabytes: each gives no image, or a failed bitmap when the canvas is too large.
TEST(HostileValuesTest, GiveNoImageOrAFailedBitmap)
{
    struct Case {
        const char* name;
        void (*setup)(CVLParams&);
        bool failedBitmap;  // false: no image at all
    };
    const Case cases[] = {
        {"NaN rotation", [](CVLParams& p) { p.rotation = kNan; }, false},
        {"infinite rotation", [](CVLParams& p) { p.rotation = kInf; }, false},
        {"aspect 0", [](CVLParams& p) { p.aspect = 0; }, false},
        {"NaN aspect", [](CVLParams& p) { p.aspect = kNan; }, false},
        {"infinite aspect", [](CVLParams& p) { p.aspect = kInf; }, false},
        {"NaN outline width",
         [](CVLParams& p) {
             p.SetStyle(1);
             p.outlineWidth = kNan;
         },
         false},
        {"infinite outline 2",
         [](CVLParams& p) {
             p.SetStyle(2);
             p.outline2Width = -kInf;
         },
         false},
        {"NaN shadow",
         [](CVLParams& p) {
             p.SetStyle(3);
             p.shadowOffsetY = kNan;
         },
         false},
        {"infinite shadow 2",
         [](CVLParams& p) {
             p.SetStyle(4);
             p.shadow2OffsetX = kInf;
         },
         false},
        {"infinite spacing", [](CVLParams& p) { p.lineSpacing = kInf; }, false},
        {"huge spacing", [](CVLParams& p) { p.lineSpacing = 1e30f; }, true},
        {"margins at the limit",
         [](CVLParams& p) { p.marginLeft = p.marginRight = std::numeric_limits<std::int32_t>::max(); }, true},
        {"margins below the limit",
         [](CVLParams& p) { p.marginTop = p.marginBottom = std::numeric_limits<std::int32_t>::min(); }, false},
        // Copies grow with the square of the width: past the widest outline nothing is drawn.
        {"huge outline",
         [](CVLParams& p) {
             p.SetStyle(1);
             p.outlineWidth = 1e7f;
         },
         false},
        {"outline just past the widest",
         [](CVLParams& p) {
             p.SetStyle(1);
             p.outlineWidth = 100.5f;
         },
         false},
        {"outline 2 just past the widest",
         [](CVLParams& p) {
             p.SetStyle(2);
             p.outline2Width = -101.0f;
         },
         false},
        {"canvas over the side limit", [](CVLParams& p) { p.marginLeft = 40000; }, true},
        {"canvas over the memory bound",
         [](CVLParams& p) {
             p.marginLeft = 30000;
             p.marginBottom = 30000;
         },
         true},
        {"huge shadow",
         [](CVLParams& p) {
             p.SetStyle(3);
             p.shadowOffsetX = 1e20f;
         },
         true},
        // The outline loops step by 1 / aspect from -(width / aspect): with the smallest normal
        // aspect that start is -infinity and the loop would never end.
        {"outline beyond the float range when stretched",
         [](CVLParams& p) {
             p.SetStyle(1);
             p.outlineWidth = 4;
             p.aspect = std::numeric_limits<float>::min();
         },
         false},
        {"outline 2 beyond the float range when stretched",
         [](CVLParams& p) {
             p.SetStyle(2);
             p.outlineWidth = 1.5f;
             p.outline2Width = 2.5f;
             p.aspect = std::numeric_limits<float>::min();
         },
         false},
        // With a negative aspect the loops step away from their end: a negative width below
        // -0.5 starts them, and they would never stop.
        {"negative outline on a mirrored block",
         [](CVLParams& p) {
             p.SetStyle(1);
             p.outlineWidth = -4;
             p.aspect = -16;
         },
         false},
        {"negative outline 2 on a mirrored block",
         [](CVLParams& p) {
             p.SetStyle(2);
             p.outlineWidth = 0.25f;
             p.outline2Width = -1;
             p.aspect = -1;
         },
         false},
    };
    for (const auto& c : cases) {
        CVLRenderContext context;
        CVLParams p;
        c.setup(p);
        const auto image = Render(context, u"Line one\nline two", p);
        if (c.failedBitmap) {
            ASSERT_NE(image, nullptr) << c.name;
            EXPECT_FALSE(image->IsValid()) << c.name;
            EXPECT_EQ(image->Width(), 0) << c.name;
        } else {
            EXPECT_EQ(image, nullptr) << c.name;
        }
    }
}

TEST(HostileValuesTest, SpacingsThatAreNotNumbersStackTheLines)
{
    CVLRenderContext context;
    CVLParams p;
    p.lineSpacing = kNan;
    CVLRenderGeometry geo;
    ASSERT_NE(Render(context, u"a\nb", p, &geo), nullptr);
    EXPECT_EQ(geo.step, 0);
    EXPECT_EQ(geo.H, geo.maxH);
}

TEST(HostileValuesTest, FontSizeThatCannotMakeAFontRendersNothingVisible)
{
    CVLRenderContext context;
    CVLParams p;
    p.fontSize = -5;
    EXPECT_EQ(Render(context, u"text", p), nullptr);  // an empty box: under a pixel
    p.SetStyle(1);
    const auto outlineOnly = Render(context, u"text", p);  // room for the outline, nothing drawn
    ASSERT_TRUE(outlineOnly && outlineOnly->IsValid());
    for (ARGB px : outlineOnly->StraightPixels())
        ASSERT_EQ(px, 0u);
}

TEST(HostileValuesTest, NegativeAspectMirrorsWithoutFailing)
{
    CVLRenderContext context;
    CVLParams p;
    p.aspect = -1;
    const auto image = Render(context, u"mirror", p);
    ASSERT_TRUE(image && image->IsValid());
    EXPECT_FALSE(image->IsFullyOpaque());
}

}  // namespace
}  // namespace vitrelle
