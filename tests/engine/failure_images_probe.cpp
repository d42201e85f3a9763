// SPDX-License-Identifier: MIT
// A test that fails on purpose after rendering, run by check-test-pictures to see where the
// pictures of a failed test go.
#include "render.h"
#include "support/failure_images.h"

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

TEST(FailureImagesProbe, FailedTestLeavesItsRender)
{
    CVLRenderContext context;
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    test::CFailureImages renders;
    renders.Keep(Render(context, u"Ag", p));
    ADD_FAILURE() << "fails on purpose";
    renders.SaveIfFailed();
}

}  // namespace
}  // namespace vitrelle
