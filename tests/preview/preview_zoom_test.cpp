// SPDX-License-Identifier: MIT
#include "preview_zoom.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vitrelle {
namespace {

// Pins down a zoom kept between 1 and 8, in two tables of cases that each run on a fresh
// CPreviewZoom first brought to a starting value. The first table sets a value and compares both
// what the zoom holds and what its signal said. The second asks for the step that a wheel delta
// would give, which is a query: the caller has to set the result itself.
struct ZoomSetCase {
    const char* name;
    int from;
    int set;
    int value;                 // what the zoom holds afterwards
    std::vector<int> emitted;  // what changed() said
};

class PreviewZoomSet : public ::testing::TestWithParam<ZoomSetCase> {};

TEST_P(PreviewZoomSet, ClampsAndReportsOnlyARealChange)
{
    const ZoomSetCase& c = GetParam();
    CPreviewZoom zoom;
    zoom.SetValue(c.from);
    std::vector<int> emitted;
    // Connected after the starting value is set, so that the list holds only what the second
    // SetValue reports.
    QObject::connect(&zoom, &CPreviewZoom::changed, [&emitted](int value) { emitted.push_back(value); });
    zoom.SetValue(c.set);
    EXPECT_EQ(zoom.Value(), c.value);
    EXPECT_EQ(emitted, c.emitted);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewZoomSet,
                         ::testing::Values(ZoomSetCase{"Up", 1, 3, 3, {3}}, ZoomSetCase{"Same", 4, 4, 4, {}},
                                           ZoomSetCase{"BelowOne", 3, 0, 1, {1}},
                                           ZoomSetCase{"BelowOneAtOne", 1, -5, 1, {}},
                                           ZoomSetCase{"AboveEight", 2, 20, 8, {8}},
                                           ZoomSetCase{"AboveEightAtEight", 8, 9, 8, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewZoom, StartsAtOne)
{
    EXPECT_EQ(CPreviewZoom().Value(), 1);
}

struct ZoomStepCase {
    int from;
    int delta;
    std::optional<int> stepped;
};

class PreviewZoomStep : public ::testing::TestWithParam<ZoomStepCase> {};

TEST_P(PreviewZoomStep, OneNotchOneStepWithinTheRange)
{
    const ZoomStepCase& c = GetParam();
    CPreviewZoom zoom;
    zoom.SetValue(c.from);
    EXPECT_EQ(zoom.Stepped(c.delta), c.stepped);
    EXPECT_EQ(zoom.Value(), c.from) << "asking changes nothing";
}

// The sign of the delta picks the direction and its size does not count: 480 from 4 gives 5, not
// 8, and -1 from 8 gives 7. No step is nullopt, both for a zero delta and at either end of the
// range.
INSTANTIATE_TEST_SUITE_P(Cases, PreviewZoomStep,
                         ::testing::Values(ZoomStepCase{1, 120, 2}, ZoomStepCase{1, -120, std::nullopt},
                                           ZoomStepCase{8, 120, std::nullopt}, ZoomStepCase{8, -1, 7},
                                           ZoomStepCase{4, 0, std::nullopt}, ZoomStepCase{4, 480, 5}));

}  // namespace
}  // namespace vitrelle
