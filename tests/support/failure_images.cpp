// SPDX-License-Identifier: MIT
#include "support/failure_images.h"

#include "support/ink.h"

#include <gtest/gtest.h>

#include <string>

namespace vitrelle::test {

// Collects bitmaps that a test renders and hands them to SaveForInspection if that test has
// failed; null or invalid bitmaps are dropped on entry, so the saving loop can dereference its
// entries unchecked.
void CFailureImages::Keep(std::shared_ptr<CVLBitmap> image)
{
    if (image && image->IsValid())
        images_.push_back(std::move(image));
}

void CFailureImages::SaveIfFailed() const
{
    if (!::testing::Test::HasFailure())
        return;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The suffix counts from 1 and appears only when there are several images: "name" for one,
    // "name-1" and "name-2" for two.
    for (std::size_t i = 0; i < images_.size(); ++i)
        SaveForInspection(*images_[i], images_.size() == 1 ? test : test + "-" + std::to_string(i + 1));
}

}  // namespace vitrelle::test
