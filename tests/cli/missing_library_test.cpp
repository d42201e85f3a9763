// SPDX-License-Identifier: MIT
// A library that vitrelle-render opens on first use and that cannot be loaded on this machine fails
// only the task that needs it, with a message: the run ends with status 1, or carries on where the
// library is not needed, instead of stopping the program. The library is made unloadable for the
// child alone, by mounting an empty file over it in a mount namespace of its own (root only).
#include "run_render.h"
#include "support/picture_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

struct MissingCase {
    const char* label;
    std::vector<const char*> missing;  // sonames made unloadable
    std::vector<std::string> args;
    int status;
    std::string message;  // part of standard error; empty: nothing is said
    const char* written;  // the file the run leaves, or nullptr for none
};

void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.label;
}

const std::vector<MissingCase> kMissingCases = {
    {"JpegWritten",
     {VITRELLE_TEST_JPEG_SONAME},
     {"--text", "Hi", "-o", "out.jpg", "--flatten", "white"},
     1,
     "vitrelle-render: cannot write JPEG here: the library that writes it cannot be loaded (",
     nullptr},
    {"WebpWritten",
     {VITRELLE_TEST_WEBP_SONAME},
     {"--text", "Hi", "-o", "out.webp"},
     1,
     "vitrelle-render: cannot write WebP here: the library that writes it cannot be loaded (",
     nullptr},
    {"JpegTextureRead",
     {VITRELLE_TEST_JPEG_SONAME},
     {"--text", "Hi", "--fill", "texture:picture.jpg", "-o", "out.png"},
     1,
     "vitrelle-render: cannot load the texture picture \"picture.jpg\": the library that reads its format cannot be "
     "loaded (",
     nullptr},
    {"TiffTextureRead",
     {VITRELLE_TEST_TIFF_SONAME},
     {"--text", "Hi", "--fill", "texture:picture.tif", "-o", "out.png"},
     1,
     "vitrelle-render: cannot load the texture picture \"picture.tif\": the library that reads its format cannot be "
     "loaded (",
     nullptr},
    {"ProfilesListed",
     {VITRELLE_TEST_SQLITE_SONAME},
     {"--list-profiles"},
     1,
     "vitrelle-render: cannot open the settings store: cannot open ",
     nullptr},
    // A PNG needs none of them, and a PNG texture none either.
    {"PngWithoutAny",
     {VITRELLE_TEST_JPEG_SONAME, VITRELLE_TEST_WEBP_SONAME, VITRELLE_TEST_TIFF_SONAME, VITRELLE_TEST_SQLITE_SONAME},
     {"--text", "Hi", "--fill", "texture:picture.png", "-o", "out.png"},
     0,
     "",
     "out.png"},
};

// The file the loader opens for `soname`, or "" when it opens none.
std::string LoadedFile(const char* soname)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return "";
    link_map* map = nullptr;
    const bool found = dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr;
    std::string file = found ? map->l_name : "";
    dlclose(library);
    return file;
}

// What the child covers: an empty file mounted over each library file.
struct CCovering {
    std::string empty;
    std::vector<std::string> libraries;
};

bool CoverLibraries(const void* argument)
{
    const auto& covering = *static_cast<const CCovering*>(argument);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const std::string& library : covering.libraries)
        if (mount(covering.empty.c_str(), library.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
    return true;
}

class MissingLibraryRun : public ::testing::TestWithParam<MissingCase> {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "covering a library file needs a mount namespace, which only root may make here";
        const test::CTestPicture picture{8, 8, [](int x, int y) { return (x + y) % 2 ? 0xffff0000u : 0xff0000ffu; }};
        ASSERT_TRUE(test::WriteTestPicture(folder / "picture.jpg", picture, test::CTestLayout::JpegBaseline));
        ASSERT_TRUE(test::WriteTestPicture(folder / "picture.tif", picture, test::CTestLayout::Tiff24));
        ASSERT_TRUE(test::WriteTestPicture(folder / "picture.png", picture, test::CTestLayout::Png32));
        std::ofstream(folder / "empty").close();
        // A store with a profile in it, made while SQLite is there.
        const CRun saved = RunRenderFrom({"--save-profile", "kept"}, folder.Path(), "", {}, folder / "config");
        ASSERT_EQ(saved.status, 0) << saved.err;
    }

    test::CTempFolder folder{"vitrelle-missing-library"};
};

TEST_P(MissingLibraryRun, FailsOnlyWhatNeedsItWithAMessage)
{
    const MissingCase& c = GetParam();
    CCovering covering{(folder / "empty").string(), {}};
    for (const char* soname : c.missing) {
        covering.libraries.push_back(LoadedFile(soname));
        ASSERT_FALSE(covering.libraries.back().empty()) << soname << " is not here to cover";
    }
    const CRun run = RunRenderFrom(c.args, folder.Path(), "", {}, folder / "config", CoverLibraries, &covering);
    if (run.status == 126)
        GTEST_SKIP() << "this machine gives no mount namespace to cover the library in";
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    for (const char* file : {"out.png", "out.jpg", "out.webp"})
        EXPECT_EQ(fs::exists(folder / file), c.written != nullptr && std::string(file) == c.written) << file;
}

INSTANTIATE_TEST_SUITE_P(Table, MissingLibraryRun, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vitrelle
