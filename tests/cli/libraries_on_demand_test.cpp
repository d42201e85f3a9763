// SPDX-License-Identifier: MIT
// vitrelle-render loads the picture and file format libraries only when a run reads or writes
// their format: the loader's own record of what it loaded (LD_DEBUG=files) tells.
#include "run_render.h"
#include "support/picture_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace
}  // namespace vitrelle
