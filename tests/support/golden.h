// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vitrelle::test {

// The environment variable that makes golden comparisons rewrite their files instead.
inline constexpr const char* kRegenerateGoldensVariable = "VITRELLE_REGENERATE_GOLDENS";

// The lines that differ between two texts, as a unified diff with `context` lines around each
// change ("-" the expected line, "+" the actual one); empty when the texts are equal.
std::string UnifiedDiff(std::string_view expected, std::string_view actual, std::string_view expectedName,
                        std::string_view actualName, int context = 2);

// Where a golden comparison reads its file, and what it does besides comparing.
struct CGoldenFiles {
    std::filesystem::path golden;      // the reviewed file
    std::filesystem::path failedCopy;  // where the actual text goes when it differs
    bool regenerate = false;           // write the actual text into `golden` instead of comparing
};

// Compares `actual` with the golden file as a whole. A difference fails with the diff and leaves
// the actual text at `failedCopy`; regenerating writes the golden file and succeeds.
::testing::AssertionResult CompareWithGolden(const CGoldenFiles& files, std::string_view actual);

// The same for the golden file tests/data/`name` of the source tree: regenerated when
// VITRELLE_REGENERATE_GOLDENS is 1, its actual text left in the build folder on a difference.
::testing::AssertionResult MatchesGolden(const std::string& name, std::string_view actual);

}  // namespace vitrelle::test
