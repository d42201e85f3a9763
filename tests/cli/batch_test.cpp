// SPDX-License-Identifier: MIT
// Batches: many captions in one run, rendered on several threads, written in the order of the
// lines under names from a pattern or the line numbers, each file the same bytes as a render of
// that line alone; a line that fails is named and the others are still written.
#include "batch.h"
#include "run_render.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

struct CNameCase {
    const char* output;
    std::size_t number;
    std::size_t count;
    const char* expected;
};

class BatchFileNameTest : public ::testing::TestWithParam<CNameCase> {};

TEST_P(BatchFileNameTest, NumbersThePatternOrTheName)
{
    const CNameCase& c = GetParam();
    EXPECT_EQ(BatchFileName(c.output, c.number, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFileNameTest,
    ::testing::Values(CNameCase{"out.png", 3, 120, "out-003.png"}, CNameCase{"out.png", 120, 120, "out-120.png"},
                      CNameCase{"out", 7, 9, "out-7"}, CNameCase{"dir.v1/out", 3, 10, "dir.v1/out-03"},
                      CNameCase{".png", 2, 5, ".png-2"}, CNameCase{"out-%04d.png", 3, 120, "out-0003.png"},
                      CNameCase{"%d.png", 12, 120, "12.png"}, CNameCase{"cap%3d.png", 5, 9, "cap  5.png"},
                      CNameCase{"cap-%02d.png", 123, 200, "cap-123.png"}, CNameCase{"100%.png", 4, 10, "100%-04.png"},
                      CNameCase{"a%x%d.png", 4, 10, "a%x4.png"},
                      // A pattern in a folder's name is part of the folder.
                      CNameCase{"run%d/cap.png", 4, 10, "run%d/cap-04.png"}));

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BatchRunTest : public ::testing::Test {
protected:
    test::CTempFolder temp{"vitrelle-batch"};
};

// Every line's file holds the bytes a run for that line alone writes, whichever thread drew it,
// and the files took their names in the order of the lines.
TEST_F(BatchRunTest, WritesEachLineAsItsOwnRunWouldInLineOrder)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back("Caption " + std::to_string(i) + (i % 3 == 0 ? " 縁取り" : " text"));
    std::string input;
    for (const std::string& line : lines)
        input += line + "\n";
    const std::vector<std::string> style{"--style", "outline2", "--size", "40"};
    std::vector<std::string> args = style;
    for (const char* a : {"--batch", "-o", "cap-%03d.png"})
        args.emplace_back(a);
    const CRun run = RunRender(args, temp.Path(), input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    timespec previous{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cap-%03zu.png", i + 1);
        struct stat st {};
        ASSERT_EQ(::stat((temp / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(st.st_ctim.tv_sec > previous.tv_sec ||
                    (st.st_ctim.tv_sec == previous.tv_sec && st.st_ctim.tv_nsec >= previous.tv_nsec))
            << name << " took its name before the line above";
        previous = st.st_ctim;
    }
    for (const std::size_t i : {std::size_t(0), std::size_t(2), std::size_t(39)}) {
        std::vector<std::string> single = style;
        for (const std::string& a : {std::string("-o"), std::string("single.png"), lines[i]})
            single.push_back(a);
        ASSERT_EQ(RunRender(single, temp.Path()).status, 0);
        char name[32];
        std::snprintf(name, sizeof name, "cap-%03zu.png", i + 1);
        EXPECT_EQ(ReadBytes(temp / name), ReadBytes(temp / "single.png")) << lines[i];
    }
    const auto leftovers =
        std::count_if(fs::directory_iterator(temp.Path()), fs::directory_iterator(),
                      [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; });
    EXPECT_EQ(leftovers, 0) << "a temporary file was left behind";
}

// A line too long to make an image of is named by its number; the lines around it are written
// and the run ends with a failure status.
TEST_F(BatchRunTest, AFailedLineIsNamedAndTheOthersAreWritten)
{
    const std::string input = "first\n" + std::string(120, 'W') + "\nthird\n";
    const CRun run = RunRender({"--size", "400", "--batch", "-o", "cap.png"}, temp.Path(), input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("vitrelle-render: line 2: the image would be too large"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("line 1"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("line 3"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(temp / "cap-1.png"));
    EXPECT_FALSE(fs::exists(temp / "cap-2.png"));
    EXPECT_TRUE(fs::exists(temp / "cap-3.png"));
}

// Standard error that is not a terminal gets no progress, however long the batch.
TEST_F(BatchRunTest, NoProgressWhenStandardErrorIsNotATerminal)
{
    std::string input;
    for (int i = 0; i < 200; ++i)
        input += "Line " + std::to_string(i) + "\n";
    const CRun run = RunRender({"--batch", "-o", "p.png"}, temp.Path(), input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(temp / "p-200.png"));
}

}  // namespace
}  // namespace vitrelle
