// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"

#include <memory>
#include <vector>

namespace vitrelle::test {

// The renders of one test, kept so that a failed test leaves them to look at (see
// SaveForInspection) while a passing one writes nothing.
class CFailureImages {
public:
    void Keep(std::shared_ptr<CVLBitmap> image);
    // Writes the kept renders, named after the test, when the running test has failed; called
    // from the fixture's TearDown.
    void SaveIfFailed() const;

private:
    std::vector<std::shared_ptr<CVLBitmap>> images_;
};

}  // namespace vitrelle::test
