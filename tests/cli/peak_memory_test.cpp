// SPDX-License-Identifier: MIT
// What writing an image costs beyond the image: a render's peak resident size, less that of a
// tiny render with the same settings on this machine, stays within 1.5 times the image's 32-bit
// pixels. A writer that holds the straight rows or a deflate buffer of the whole image beside
// the canvas passes twice that, and so do outlines that keep a 32-bit raster of the line and a
// table of sums as large as it.
#include "run_measured.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr double kAllowedTimes = 1.5;

struct CPeakCase {
    const char* label;
    std::vector<std::string> options;
    int lines;  // of "Wg", numbered
};

void PrintTo(const CPeakCase& c, std::ostream* os)
{
    *os << c.label;
}

const CPeakCase kPeakCases[] = {
    {"PlainWideLine", {"--size", "300"}, 0},
    // Two outlines drawn through the union of their copies: the line's coverage and the table of
    // sums come on top of the canvas.
    {"TwoOutlinesWideLine",
     {"--size", "300", "--style", "outline2", "--outline", "#FFFFFF,2.5", "--outline2", "#000000,2.5"},
     0},
    {"PlainTallBlock", {"--size", "120", "--line-spacing", "60"}, 40},
    {"LargeLetters", {"--size", "1000"}, 3},
    {"LargeLettersAdaptiveFilters", {"--size", "1000", "--png", "small"}, 3},
};

class PeakMemoryTest : public ::testing::TestWithParam<CPeakCase> {
protected:
    test::CTempFolder temp{"vitrelle-peak"};
};

TEST_P(PeakMemoryTest, StaysWithinOneAndAHalfImagesAboveATinyRender)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer keeps freed blocks in quarantine: the peak is not the program's own";
    const CPeakCase& c = GetParam();
    std::string text = "HelloWorldHello";
    if (c.lines > 0) {
        text.clear();
        for (int i = 1; i <= c.lines; ++i)
            text += "Wg" + std::to_string(i) + "\n";
    }
    std::ofstream(temp / "large.txt") << text;
    std::ofstream(temp / "tiny.txt") << "x";

    // The least of three runs each: threads and the allocator move a peak by a few hundred KiB.
    const auto leastPeak = [&](const char* input, const char* output) {
        std::vector<std::string> args = c.options;
        for (const char* a : {"--text-file", input, "-o", output})
            args.emplace_back(a);
        CChildRun least;
        for (int i = 0; i < 3; ++i) {
            const CChildRun run = RunMeasured(args, temp.Path());
            if (run.status != 0)
                return run;
            if (i == 0 || run.peakKiB < least.peakKiB)
                least = run;
        }
        return least;
    };
    const CChildRun tiny = leastPeak("tiny.txt", "tiny.png");
    ASSERT_EQ(tiny.status, 0) << tiny.err;
    const CChildRun large = leastPeak("large.txt", "large.png");
    ASSERT_EQ(large.status, 0) << large.err;
    const auto png = test::ReadPngFile((temp / "large.png").string());
    ASSERT_TRUE(png);
    const long imageKiB = long(png->width) * png->height * 4 / 1024;
    // Small images would measure the allocator rather than the writer.
    ASSERT_GT(imageKiB, 2048) << png->width << " x " << png->height;
    const double times = double(large.peakKiB - tiny.peakKiB) / double(imageKiB);
    EXPECT_LE(times, kAllowedTimes) << "an image of " << imageKiB << " KiB took " << large.peakKiB - tiny.peakKiB
                                    << " KiB more than a tiny one";
    std::printf("%-28s %5d x %5d: peak %7ld KiB, tiny %6ld KiB: %.2f times the image\n", c.label, png->width,
                png->height, large.peakKiB, tiny.peakKiB, times);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeakMemoryTest, ::testing::ValuesIn(kPeakCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle
