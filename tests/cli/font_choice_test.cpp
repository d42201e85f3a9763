// SPDX-License-Identifier: MIT
#include "run_render.h"
#include "support/font_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

// Sets an environment variable, which the child inherits, for the life of the object.
class CScopedEnv {
public:
    // Keeps the name as a pointer, not a copy, so it must outlive the object; a string literal
    // does.
    CScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // Copied before setenv() runs, because changing the variable may invalidate the pointer
        // that getenv() returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        // An empty optional means the variable was not set at all, which differs from set but
        // empty, so it is removed again and not left as "".
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Each test gets a fixture of its own and so a fresh folder, which holds the inputs, the pictures
// and the settings store. Runs within one test share that store, which lets a profile saved by one
// run be used by the next.
class FontChoiceTest : public ::testing::Test {
protected:
    // The child keeps its settings store in the test's folder.
    CRun Run(const std::vector<std::string>& args) { return RunRenderFrom(args, temp.Path(), "", {}, temp / "config"); }
    // A file that cannot be opened reads as an empty string, so two absent pictures would compare
    // equal. For that reason at least one side of each comparison comes from a run already
    // asserted to exit with 0.
    std::string Read(const std::string& name)
    {
        std::ifstream in(temp / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string WriteConfig(const std::string& name, const std::string& rules)
    {
        // The temporary stream is closed at the end of this statement, so the configuration is
        // complete on disk before a child reads it.
        std::ofstream(temp / name) << test::TestFontConfigWith(rules);
        return (temp / name).string();
    }
    test::CTempFolder temp{"vitrelle-cli-fonts"};
};

struct CFontMessageCase {
    const char* name;
    // Only the font options; the test appends the text and the output file.
    std::vector<std::string> args;
    int status;
    // The whole of standard error, compared exactly, so an empty string demands silence.
    std::string err;
};

// Uses WithParamInterface because TestWithParam would bring in ::testing::Test a second time
// beside the one from FontChoiceTest.
class FontMessageTest : public FontChoiceTest, public ::testing::WithParamInterface<CFontMessageCase> {};

TEST_P(FontMessageTest, NamesTheFamilyUsedOrWhyTheFontCannotBeUsed)
{
    std::ofstream(temp / "fake.ttf") << "not a font\n";
    const CFontMessageCase& c = GetParam();
    auto args = c.args;
    args.insert(args.end(), {"Text 文字", "-o", "out.png"});
    const CRun run = Run(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    // Ties the picture to the status in both directions: a replaced family still renders, and a
    // refused font file leaves no output.
    EXPECT_EQ(fs::exists(temp / "out.png"), c.status == 0);
}

// A missing family is only a notice and exits with 0, an unusable font file exits with 1, and an
// empty file name exits with 2. The test creates no "fonts/Serif.TTF", so the --font-file hint has
// to come from how the name looks, not from a file being found.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontMessageTest,
    ::testing::Values(
        // The built-in default is replaced quietly; a family the user names is not.
        CFontMessageCase{"BuiltInDefault", {}, 0, ""},
        CFontMessageCase{"InstalledFamily", {"--font", "IPAGothic"}, 0, ""},
        CFontMessageCase{"LocalizedName", {"--font", "IPAゴシック"}, 0, ""},
        CFontMessageCase{"MissingFamily",
                         {"--font", "メイリオ"},
                         0,
                         "vitrelle-render: font family \"メイリオ\" is not installed; using \"DejaVu Sans\"\n"},
        CFontMessageCase{"FontFileGivenAsFamily",
                         {"--font", "fonts/Serif.TTF"},
                         0,
                         "vitrelle-render: font family \"fonts/Serif.TTF\" is not installed; using \"DejaVu Sans\""
                         " (for a font file, use --font-file FILE)\n"},
        CFontMessageCase{"MissingFontFile",
                         {"--font-file", "none.ttf"},
                         1,
                         "vitrelle-render: cannot use the font file \"none.ttf\": no such file\n"},
        CFontMessageCase{"FolderAsFontFile",
                         {"--font-file", "."},
                         1,
                         "vitrelle-render: cannot use the font file \".\": not a regular file\n"},
        CFontMessageCase{"NotAFont",
                         {"--font-file", "fake.ttf"},
                         1,
                         "vitrelle-render: cannot use the font file \"fake.ttf\": not a font file (TrueType, "
                         "OpenType or another format FreeType reads)\n"},
        CFontMessageCase{"EmptyFontFileName", {"--font-file="}, 2, "vitrelle-render: empty font file name\n"}),
    [](const ::testing::TestParamInfo<CFontMessageCase>& info) { return std::string(info.param.name); });

TEST_F(FontChoiceTest, AProfileNamingAMissingFamilyIsToldOneWithTheBuiltInDefaultIsNot)
{
    // Saving a profile with a missing family is silent; the notice is due only when the profile is
    // used to render.
    ASSERT_EQ(Run({"--font", "No Such Family", "--save-profile", "named"}).err, "");
    // Sets only the size, so this profile carries the built-in default font, whose replacement
    // must stay quiet.
    ASSERT_EQ(Run({"--size", "40", "--save-profile", "default"}).err, "");
    CRun run = Run({"--profile", "named", "Text", "-o", "named.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "vitrelle-render: font family \"No Such Family\" is not installed; using \"DejaVu Sans\"\n");
    run = Run({"--profile", "default", "Text", "-o", "default.png"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST_F(FontChoiceTest, AMissingFamilyRendersWithTheMatchForJapaneseText)
{
    // Where Japanese sans-serif text means IPAGothic, as on a Japanese desktop.
    const CScopedEnv japanese("FONTCONFIG_FILE", WriteConfig("ja.conf", test::JapaneseSansSerifRule("IPAGothic")));
    const CRun run = Run({"--font", "メイリオ", "Text 文字", "-o", "missing.png"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "vitrelle-render: font family \"メイリオ\" is not installed; using \"IPAGothic\"\n");
    ASSERT_EQ(Run({"--font", "IPAGothic", "Text 文字", "-o", "ipa.png"}).status, 0);
    ASSERT_EQ(Run({"--font", "DejaVu Sans", "Text 文字", "-o", "dejavu.png"}).status, 0);
    EXPECT_EQ(Read("missing.png"), Read("ipa.png"));
    // Shows that the two fonts really draw this text differently; without it the equality above
    // could hold whichever font was used.
    EXPECT_NE(Read("missing.png"), Read("dejavu.png"));
}

TEST_F(FontChoiceTest, AFontFileThatIsNotInstalledRendersWithItsFamily)
{
    // Copied under a private name into a folder fontconfig does not scan, and its family hidden
    // from the configuration, so that only --font-file can bring it in.
    const fs::path original = test::FontFileOf("DejaVu Serif");
    // The glob below hides files by the prefix "DejaVuSerif", so it works only if the family
    // really comes from a file of that name.
    ASSERT_EQ(original.filename(), "DejaVuSerif.ttf");
    fs::create_directory(temp / "private");
    fs::copy_file(original, temp / "private" / "face.bin");
    const std::string withSerif = "Serif 文字";
    // Both reference pictures are made before the family is hidden, since afterwards --font could
    // no longer reach the installed serif.
    ASSERT_EQ(Run({"--font", "DejaVu Serif", withSerif, "-o", "installed-serif.png"}).status, 0);
    ASSERT_EQ(Run({withSerif, "-o", "default.png"}).status, 0);

    // Stays in force to the end of the test, so all later runs see a system without DejaVu Serif.
    const CScopedEnv hidden(
        "FONTCONFIG_FILE",
        WriteConfig("hidden.conf", "<selectfont><rejectfont><glob>" + original.parent_path().string() +
                                       "/DejaVuSerif*</glob></rejectfont></selectfont>\n"));
    CRun run = Run({"--font", "DejaVu Serif", withSerif, "-o", "hidden.png"});
    // Proves the hiding works; otherwise the --font-file run below could succeed through the
    // installed copy.
    ASSERT_EQ(run.err, "vitrelle-render: font family \"DejaVu Serif\" is not installed; using \"DejaVu Sans\"\n");

    run = Run({"--font-file", "private/face.bin", withSerif, "-o", "file.png"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Read("file.png"), Read("installed-serif.png"));
    EXPECT_NE(Read("file.png"), Read("default.png"));

    // --font wins when it names an installed family, and is told about when it does not.
    run = Run({"--font-file", "private/face.bin", "--font", "IPAGothic", withSerif, "-o", "other.png"});
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Run({"--font", "IPAGothic", withSerif, "-o", "ipa.png"}).status, 0);
    EXPECT_EQ(Read("other.png"), Read("ipa.png"));
    run = Run({"--font", "Missing", "--font-file", "private/face.bin", withSerif, "-o", "missing.png"});
    // The replacement is now the family read from the given file, not DejaVu Sans as in the hidden
    // run above. The two options also come in the opposite order to the previous run, so
    // precedence is checked with either one first.
    EXPECT_EQ(run.err, "vitrelle-render: font family \"Missing\" is not installed; using \"DejaVu Serif\"\n");
    EXPECT_EQ(Read("missing.png"), Read("installed-serif.png"));
}

}  // namespace
}  // namespace vitrelle
