// SPDX-License-Identifier: MIT
// vitrelle-render loads the picture and file format libraries only when a run reads or writes
// their format, and leaves without running the libraries' destructors once its output is out:
// the loader's own record of what it loaded and finished (LD_DEBUG=files) tells.
#include "exit_quickly.h"
#include "run_render.h"
#include "support/picture_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

const std::vector<std::string> kOnDemand = {"libjpeg.so", "libwebp.so", "libtiff.so", "libsqlite3.so"};

struct LoadCase {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> loaded;  // of kOnDemand; the others must stay unloaded
};

const std::vector<LoadCase> kLoadCases = {
    {"Png", {"-o", "out.png"}, {}},
    {"PngFromStandardOutput", {"-o", "-"}, {}},
    {"JpegWritten", {"-o", "out.jpg", "--flatten", "white"}, {"libjpeg.so"}},
    {"WebpWritten", {"-o", "out.webp"}, {"libwebp.so"}},
    {"JpegTextureRead", {"--fill", "texture:picture.jpg", "-o", "out.png"}, {"libjpeg.so"}},
    // libtiff needs libjpeg and libwebp for its own compressions.
    {"TiffTextureRead", {"--fill", "texture:picture.tif", "-o", "out.png"}, {"libjpeg.so", "libwebp.so", "libtiff.so"}},
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.label;
}

// The libraries of kOnDemand the loader reports loading in `trace`.
std::vector<std::string> LoadedOnDemand(const std::string& trace)
{
    std::vector<std::string> loaded;
    for (const std::string& name : kOnDemand)
        if (trace.find("file=" + name) != std::string::npos)
            loaded.push_back(name);
    return loaded;
}

class LibrariesOnDemandRun : public ::testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override
    {
        const test::CTestPicture picture{8, 8, [](int x, int y) { return (x + y) % 2 ? 0xffff0000u : 0xff0000ffu; }};
        ASSERT_TRUE(test::WriteTestPicture(folder / "picture.jpg", picture, test::CTestLayout::JpegBaseline));
        ASSERT_TRUE(test::WriteTestPicture(folder / "picture.tif", picture, test::CTestLayout::Tiff24));
        // The loader of the child writes what it loads on its standard error.
        ASSERT_EQ(setenv("LD_DEBUG", "files", 1), 0);
    }
    void TearDown() override { unsetenv("LD_DEBUG"); }

    test::CTempFolder folder{"vitrelle-libraries"};
};

TEST_P(LibrariesOnDemandRun, LoadsOnlyTheLibrariesItsFormatsNeed)
{
    const LoadCase& c = GetParam();
    std::vector<std::string> args = {"--size", "24", "--text", "Hi"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CRun run = RunRender(args, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The trace must be the loader's: the program itself always needs libc.
    ASSERT_NE(run.err.find("file=libc.so"), std::string::npos) << "no loader trace on standard error";
    EXPECT_EQ(LoadedOnDemand(run.err), c.loaded);
}

INSTANTIATE_TEST_SUITE_P(Table, LibrariesOnDemandRun, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.label; });

struct ExitCase {
    const char* label;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::function<void(const CRun& run, const std::filesystem::path& folder)> check;  // of what it printed and wrote
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.label;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A PNG file ends with its IEND chunk: a file cut short does not.
const std::string kPngEnd("IEND\xAE\x42\x60\x82", 8);

const std::vector<ExitCase> kExitCases = {
    {"Version", {"--version"}, "", 0, [](const CRun& run, auto&) { EXPECT_EQ(run.out, "vitrelle-render 1.0.0.1\n"); }},
    {"Help",
     {"--help"},
     "",
     0,
     [](const CRun& run, auto&) {
         EXPECT_NE(run.out.find("--text-file"), std::string::npos);
         EXPECT_TRUE(EndsWith(run.out, "\n"));
     }},
    {"PngOnStandardOutput",
     {"--text", "Hi", "-o", "-"},
     "",
     0,
     [](const CRun& run, auto&) {
         EXPECT_EQ(run.out.compare(0, 4, "\x89PNG"), 0);
         EXPECT_TRUE(EndsWith(run.out, kPngEnd));
     }},
    {"PngFile",
     {"--text", "Hi", "-o", "out.png"},
     "",
     0,
     [](const CRun&, const std::filesystem::path& folder) {
         std::ifstream file(folder / "out.png", std::ios::binary);
         const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
         EXPECT_TRUE(EndsWith(bytes, kPngEnd));
     }},
    {"Batch",
     {"--batch", "--text-file", "-", "-o", "cap.png"},
     "A\nB\n",
     0,
     [](const CRun&, const std::filesystem::path& folder) {
         EXPECT_TRUE(std::filesystem::exists(folder / "cap-1.png"));
         EXPECT_TRUE(std::filesystem::exists(folder / "cap-2.png"));
     }},
    {"UsageError",
     {"--bogus"},
     "",
     2,
     [](const CRun& run, auto&) { EXPECT_NE(run.err.find("vitrelle-render: unknown option"), std::string::npos); }},
};

class QuickExitRun : public ::testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override { ASSERT_EQ(setenv("LD_DEBUG", "files", 1), 0); }
    void TearDown() override { unsetenv("LD_DEBUG"); }

    test::CTempFolder folder{"vitrelle-exit"};
};

TEST_P(QuickExitRun, PrintsAndWritesEverythingAndRunsNoLibraryDestructor)
{
    if (!kExitQuickly)
        GTEST_SKIP() << "under a sanitizer the program exits normally, for its leak check";
    const ExitCase& c = GetParam();
    std::vector<std::string> args = {"--size", "24"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CRun run = RunRender(args, folder.Path(), c.input);
    ASSERT_EQ(run.status, c.status) << run.err;
    ASSERT_NE(run.err.find("file=libc.so"), std::string::npos) << "no loader trace on standard error";
    EXPECT_EQ(run.err.find("calling fini:"), std::string::npos) << "a library's destructors ran at the exit";
    c.check(run, folder.Path());
}

INSTANTIATE_TEST_SUITE_P(Table, QuickExitRun, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vitrelle
