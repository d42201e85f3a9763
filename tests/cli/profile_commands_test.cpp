// SPDX-License-Identifier: MIT
#include "run_render.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

// Each test gets its own settings store through XDG_CONFIG_HOME, which the child inherits.
class ProfileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be made before UseStore changes the variable, which may invalidate this
        // pointer.
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        savedXdg = saved ? std::optional<std::string>(saved) : std::nullopt;
        UseStore("config");
    }
    void TearDown() override
    {
        // Tests may have switched stores several times; what comes back is the value from before
        // SetUp, or no variable at all.
        if (savedXdg)
            setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Later runs in the test use this store. It only sets the variable and creates nothing, so a
    // name not used before stands for an empty store. Images and export files stay in temp
    // whichever store is selected, which is how the tests hand an export from one store to
    // another.
    void UseStore(const std::string& name) { setenv("XDG_CONFIG_HOME", (temp / name).c_str(), 1); }
    CRun Run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return RunRender(args, temp.Path(), input);
    }
    // Returns the bytes unchanged. A file that cannot be opened gives an empty string, and two of
    // those compare equal, so the tests assert that the runs succeeded before they compare their
    // images.
    std::string Read(const std::string& name)
    {
        std::ifstream in(temp / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    test::CTempFolder temp{"vitrelle-cli-profiles"};
    std::optional<std::string> savedXdg;
};

TEST_F(ProfileCommandsTest, ARenderFromAProfileMatchesTheSameOptionsAndLaterOptionsOverride)
{
    // The size of 40 in here is overridden by 20 in both renders below, while the style and
    // outline have to come through the profile.
    const std::vector<std::string> look = {"--style", "outline2", "--outline", "#FF0000,2", "--size", "40"};
    auto save = look;
    // A name with a space and a slash, neither of which may be lost or split on the way into the
    // store and back to the listing.
    save.insert(save.end(), {"--save-profile", "a b/c"});
    ASSERT_EQ(Run(save).status, 0);
    EXPECT_EQ(Run({"--list-profiles"}).out, "a b/c\n");

    auto direct = look;
    // The later --size wins over the 40 in look, so this image is the reference for "the profile,
    // then --size 20".
    direct.insert(direct.end(), {"--size", "20", "Hi", "-o", "direct.png"});
    ASSERT_EQ(Run(direct).status, 0);
    // --size before --profile is overridden by the profile; --size after it overrides the profile.
    const CRun run = Run({"--size", "90", "--profile", "a b/c", "--size", "20", "Hi", "-o", "profile.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Whole files are compared, which works because equal settings give the same PNG bytes.
    EXPECT_EQ(Read("profile.png"), Read("direct.png"));
}

TEST_F(ProfileCommandsTest, ExportAndImportCarryProfilesBetweenStores)
{
    // The sizes 11, 22 and 33 differ so that a mixed-up profile would show in a rendered image.
    ASSERT_EQ(Run({"--size", "11", "--save-profile", "one"}).status, 0);
    ASSERT_EQ(Run({"--size", "22", "--save-profile", "縦書き"}).status, 0);
    ASSERT_EQ(Run({"--size", "33", "--save-profile", "three"}).status, 0);
    // Two of the three profiles are named, so "three" must not turn up after the import.
    CRun run = Run({"--export-profiles", "two.vitrprof", "--profile", "one", "--profile", "縦書き"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The length is given because the expected bytes include a NUL, at which a string built from
    // the literal alone would end.
    EXPECT_EQ(Read("two.vitrprof").substr(0, 4), std::string("\x43\x01\x00\x43", 4));

    UseStore("other");
    // The second store has a "one" of its own at size 99, so the import has to replace it and say
    // so.
    ASSERT_EQ(Run({"--size", "99", "--save-profile", "one"}).status, 0);
    run = Run({"--import-profiles", "two.vitrprof"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only "one" is reported: the other imported profile had no namesake here.
    EXPECT_EQ(run.out, "replaced profile \"one\"\n");
    EXPECT_EQ(Run({"--list-profiles"}).out, "one\n縦書き\n");

    // The imported profile is the exported one, not the one it replaced.
    ASSERT_EQ(Run({"--profile", "one", "Hi", "-o", "imported.png"}).status, 0);
    // Size 11 is what the first store held under "one"; had the replaced profile survived, the
    // image would be made at 99.
    ASSERT_EQ(Run({"--size", "11", "Hi", "-o", "expected.png"}).status, 0);
    EXPECT_EQ(Read("imported.png"), Read("expected.png"));
}

TEST_F(ProfileCommandsTest, LetterSpacingTravelsThroughProfilesExportAndProfileFiles)
{
    ASSERT_EQ(Run({"--letter-spacing", "400", "--save-profile", "wide"}).status, 0);
    ASSERT_EQ(Run({"--letter-spacing", "400", "Hi", "-o", "expected.png"}).status, 0);
    ASSERT_EQ(Run({"Hi", "-o", "plain.png"}).status, 0);
    // A control: if the spacing did not change the picture, the comparisons below would pass even
    // with the setting lost.
    ASSERT_NE(Read("expected.png"), Read("plain.png"));
    ASSERT_EQ(Run({"--profile", "wide", "Hi", "-o", "stored.png"}).status, 0);
    EXPECT_EQ(Read("stored.png"), Read("expected.png"));

    // No --profile is given, so the export takes what the store holds. That is one profile, and so
    // --profile-file below needs no name to choose by.
    ASSERT_EQ(Run({"--export-profiles", "wide.vitrprof"}).status, 0);
    ASSERT_EQ(Run({"--profile-file", "wide.vitrprof", "Hi", "-o", "file.png"}).status, 0);
    EXPECT_EQ(Read("file.png"), Read("expected.png"));
    UseStore("other");
    ASSERT_EQ(Run({"--import-profiles", "wide.vitrprof"}).status, 0);
    ASSERT_EQ(Run({"--profile", "wide", "Hi", "-o", "imported.png"}).status, 0);
    EXPECT_EQ(Read("imported.png"), Read("expected.png"));

    // One below the lowest accepted value. It is refused as a bad command line, before any image
    // is written.
    const CRun bad = Run({"--letter-spacing", "-1001", "Hi", "-o", "bad.png"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("from -1000 to 10000"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(temp / "bad.png"));
}

TEST_F(ProfileCommandsTest, WrappingTravelsThroughProfilesExportAndProfileFiles)
{
    // The short word goes alone on the first line when breaking at words only.
    const std::string text = "aa bbbbbbbbbbbbbbbbbbbbbbbb";
    const std::vector<std::string> wrap = {"--width", "200", "--wrap", "char"};
    // Puts the wrapping options in front of a run's own arguments. It takes the vector by value,
    // so the caller's list is left alone.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), wrap.begin(), wrap.end());
        return args;
    };
    ASSERT_EQ(Run(with({"--save-profile", "narrow"})).status, 0);
    ASSERT_EQ(Run(with({text, "-o", "expected.png"})).status, 0);
    // The same width without --wrap breaks at words, for comparison with the character breaks.
    ASSERT_EQ(Run({"--width", "200", text, "-o", "words.png"}).status, 0);
    ASSERT_EQ(Run({text, "-o", "plain.png"}).status, 0);
    // Both controls have to hold before the rest means anything: the width must change the image,
    // and so must the kind of break. They compare inside ASSERT_TRUE so that a failure does not
    // print whole PNG files.
    ASSERT_TRUE(Read("expected.png") != Read("plain.png")) << "the width did not wrap";
    ASSERT_TRUE(Read("expected.png") != Read("words.png")) << "word and character breaks look alike";
    ASSERT_EQ(Run({"--profile", "narrow", text, "-o", "stored.png"}).status, 0);
    EXPECT_TRUE(Read("stored.png") == Read("expected.png"));

    ASSERT_EQ(Run({"--export-profiles", "narrow.vitrprof"}).status, 0);
    ASSERT_EQ(Run({"--profile-file", "narrow.vitrprof", text, "-o", "file.png"}).status, 0);
    EXPECT_TRUE(Read("file.png") == Read("expected.png"));
    // From here on the profile can only come from the import, as the new store starts empty.
    UseStore("other");
    ASSERT_EQ(Run({"--import-profiles", "narrow.vitrprof"}).status, 0);
    ASSERT_EQ(Run({"--profile", "narrow", text, "-o", "imported.png"}).status, 0);
    EXPECT_TRUE(Read("imported.png") == Read("expected.png"));

    const CRun bad = Run({"--width", "-5", "Hi", "-o", "bad.png"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("the width must be a whole number of pixels"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(temp / "bad.png"));
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& png)
{
    // Reads a big-endian 32-bit number. The bytes go through uint8_t because char may be signed,
    // and a byte from 0x80 up would otherwise spread its sign over the higher bits. For example 00
    // 00 01 2C gives 1 << 8 | 44 = 300.
    auto at = [&](std::size_t i) {
        return int(std::uint8_t(png[i])) << 24 | int(std::uint8_t(png[i + 1])) << 16 |
               int(std::uint8_t(png[i + 2])) << 8 | int(std::uint8_t(png[i + 3]));
    };
    // The 8-byte signature, the first chunk's 4-byte length and its 4-byte type come first, so the
    // width is at 16 and the height at 20, ending at 24. Anything shorter, such as the empty
    // string for a missing file, gives 0 x 0 and is not indexed.
    return png.size() >= 24 ? std::pair{at(16), at(20)} : std::pair{0, 0};
}

TEST_F(ProfileCommandsTest, TheFixedCanvasTravelsThroughProfilesAndExportFiles)
{
    const std::vector<std::string> canvas = {"--canvas-size", "300x120", "--place", "top-left", "--fit", "shrink"};
    // Prepends the canvas options to a copy of the arguments, for the save and the reference
    // render alike.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), canvas.begin(), canvas.end());
        return args;
    };
    const std::string text = "Fixed canvases hold long lines";
    ASSERT_EQ(Run(with({"--save-profile", "thumb"})).status, 0);
    const CRun made = Run(with({text, "-o", "expected.png"}));
    ASSERT_EQ(made.status, 0) << made.err;
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(PngSize(Read("expected.png")), (std::pair{300, 120}));
    ASSERT_EQ(Run({"--profile", "thumb", text, "-o", "stored.png"}).status, 0);
    EXPECT_TRUE(Read("stored.png") == Read("expected.png"));
    ASSERT_EQ(Run({"--export-profiles", "thumb.vitrprof"}).status, 0);
    UseStore("other");
    ASSERT_EQ(Run({"--import-profiles", "thumb.vitrprof"}).status, 0);
    ASSERT_EQ(Run({"--profile", "thumb", text, "-o", "imported.png"}).status, 0);
    EXPECT_TRUE(Read("imported.png") == Read("expected.png"));
}

// Here message is a part that standard error has to contain, not the whole of it.
struct CanvasErrorCase {
    const char* label;
    std::vector<std::string> args;
    std::string message;
};

TEST_F(ProfileCommandsTest, ACanvasTooSmallIsAnErrorThatSaysByHowMuch)
{
    // Without margins or a fixed canvas the image is as large as the text needs, and the cases
    // below are derived from that size. The numbers therefore do not depend on the fonts
    // installed.
    ASSERT_EQ(Run({"--margins", "0,0,0,0", "Wide text", "-o", "free.png"}).status, 0);
    const auto [w, h] = PngSize(Read("free.png"));
    // The first case asks for a canvas of w - 40, which has to stay above zero.
    ASSERT_GT(w, 40);
    auto size = [](int a, int b) { return std::to_string(a) + "x" + std::to_string(b); };
    // The excess is counted per side and does not go below 0: w - 40 by h + 10 is 40 too narrow
    // but high enough, hence "40x0", while w - 3 by h - 7 gives "3x7". In the last case one margin
    // of 150 is already more than the 100-pixel canvas, so shrinking the text cannot help.
    const std::vector<CanvasErrorCase> cases = {
        {"narrow",
         {"--canvas-size", size(w - 40, h + 10)},
         "the text needs " + size(w, h) + " pixels but the canvas is " + size(w - 40, h + 10) + " (40x0 too large); " +
             "use --fit shrink or a larger --canvas-size"},
        {"both", {"--canvas-size", size(w - 3, h - 7)}, "(3x7 too large); use --fit shrink or a larger --canvas-size"},
        {"margins",
         {"--canvas-size", "100x100", "--fit", "shrink", "--margins", "150,0,0,0"},
         "even its smallest size does not fit: use a larger --canvas-size"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Cases with only a canvas size get zero margins, to match the render that w and h were
        // measured from. The one with margins of its own has more than two arguments and keeps
        // them.
        if (c.args.size() == 2)
            args.insert(args.end(), {"--margins", "0,0,0,0"});
        args.insert(args.end(), {"Wide text", "-o", "small.png"});
        const CRun run = Run(args);
        EXPECT_EQ(run.status, 1) << c.label;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.label << ": " << run.err;
        // Every case writes to the same name, so this also shows that no earlier one left an
        // image.
        EXPECT_FALSE(fs::exists(temp / "small.png")) << c.label;
    }
    // The boundary: a canvas of exactly the needed size is accepted and changes nothing in the
    // image.
    const CRun exact = Run({"--margins", "0,0,0,0", "--canvas-size", size(w, h), "Wide text", "-o", "exact.png"});
    ASSERT_EQ(exact.status, 0) << exact.err;
    EXPECT_TRUE(Read("exact.png") == Read("free.png"));
}

TEST_F(ProfileCommandsTest, AProfileFileServesRenderingWithoutTheStore)
{
    ASSERT_EQ(Run({"--size", "11", "--save-profile", "only"}).status, 0);
    // Exported while the store holds a single profile; the next export, after the second save,
    // holds both.
    ASSERT_EQ(Run({"--export-profiles", "one.vitrprof"}).status, 0);
    ASSERT_EQ(Run({"--size", "22", "--save-profile", "second"}).status, 0);
    ASSERT_EQ(Run({"--export-profiles", "two.vitrprof"}).status, 0);
    UseStore("empty");

    CRun run = Run({"--profile-file", "one.vitrprof", "Hi", "-o", "a.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    // With two profiles in the file and none named, the choice is ambiguous: a usage error that
    // points to --profile NAME.
    run = Run({"--profile-file", "two.vitrprof", "Hi", "-o", "b.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--profile NAME"), std::string::npos) << run.err;
    // Here --profile selects from the file: the current store is empty and could not supply
    // "second".
    run = Run({"--profile-file", "two.vitrprof", "--profile", "second", "Hi", "-o", "c.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Run({"--size", "22", "Hi", "-o", "expected.png"}).status, 0);
    EXPECT_EQ(Read("c.png"), Read("expected.png"));
    EXPECT_FALSE(fs::exists(temp / "empty")) << "rendering from a file creates no store";
}

TEST_F(ProfileCommandsTest, RefusalsSayWhatHappenedAndChangeNothing)
{
    ASSERT_EQ(Run({"--save-profile", " spaced "}).status, 0);
    EXPECT_EQ(Run({"--list-profiles"}).out, " spaced \n") << "names are not trimmed";
    // The same four bytes an export starts with and nothing after them, so the start looks right
    // and the import has to fail on what is missing.
    std::ofstream(temp / "bad.vitrprof", std::ios::binary) << std::string("\x43\x01\x00\x43", 4);

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // Status 2 marks a command line or name that is not acceptable, 1 a request that could not be
    // met. Each text is a fragment that standard error has to contain.
    const std::vector<Case> cases = {
        {{"--save-profile", "(前回終了時の値)"}, 2, "\"(\""},
        {{"--save-profile", ""}, 2, "needs a name"},
        {{"--profile", "missing", "Hi", "-o", "x.png"}, 1, "no stored profile named \"missing\""},
        {{"--delete-profile", "missing"}, 1, "no stored profile named \"missing\""},
        {{"--import-profiles", "bad.vitrprof"}, 1, "nothing imported"},
        {{"--import-profiles", "absent.vitrprof"}, 1, "cannot open"},
        {{"--export-profiles", "x.vitrprof", "--profile", "missing"}, 1, "nothing written"},
        {{"--list-profiles", "--profile", "x"}, 2, "--profile"},
    };
    for (const Case& c : cases) {
        const CRun run = Run(c.args);
        // The message uses the first two arguments, so each case needs at least two.
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(temp / "x.png"));
    // An export that names an unknown profile must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(temp / "x.vitrprof"));
    // After all the refusals the store still lists exactly the one profile saved at the start.
    EXPECT_EQ(Run({"--list-profiles"}).out, " spaced \n");

    // Deleting takes the exact name, spaces included, just as saving and listing do.
    EXPECT_EQ(Run({"--delete-profile", " spaced "}).status, 0);
    EXPECT_EQ(Run({"--list-profiles"}).out, "");
}

// A name the store could never hold is a bad profile name (status 2) for every command that
// takes one, and nothing is stored; the longest name it can hold is stored and listed.
TEST_F(ProfileCommandsTest, NamesTheStoreCannotHoldAreBadNames)
{
    // Letters count one each, so this is exactly at the limit and the next string is one over it.
    const std::string longest(16383, 'n');
    const std::string tooLong(16384, 'n');
    // Only 5462 characters, but 5462 * 3 = 16386 goes over 16383, while 5461 spaces would come to
    // exactly 16383. The limit is on the stored form, not on what the user typed.
    const std::string spaces(5462, ' ');  // stored as "%20" each: 16386 code units
    const std::string tooLongMessage =
        "vitrelle-render: the profile name is too long: at most 16383 UTF-16 code units as stored, where every "
        "ASCII character but letters, digits and -._~ counts three\n";
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"SaveTooLong", {"--save-profile", tooLong}, tooLongMessage},
        {"SaveSpaces", {"--save-profile", spaces}, tooLongMessage},
        {"RenderFromTooLong", {"--profile", tooLong, "Hi", "-o", "x.png"}, tooLongMessage},
        {"DeleteTooLong", {"--delete-profile", tooLong}, tooLongMessage},
        {"ExportTooLong", {"--export-profiles", "x.vitrprof", "--profile", tooLong}, tooLongMessage},
        {"RenderFromEmpty", {"--profile", "", "Hi", "-o", "x.png"}, "vitrelle-render: a profile needs a name\n"},
        {"ExportEmpty",
         {"--export-profiles", "x.vitrprof", "--profile", ""},
         "vitrelle-render: a profile needs a name\n"},
    };
    for (const Case& c : cases) {
        const CRun run = Run(c.args);
        // The label identifies the case, since printing the arguments would put thousands of
        // characters in the message.
        EXPECT_EQ(run.status, 2) << c.label;
        EXPECT_EQ(run.err, c.err) << c.label;
    }
    EXPECT_FALSE(fs::exists(temp / "x.png"));
    EXPECT_FALSE(fs::exists(temp / "x.vitrprof"));
    // None of the refused names may have been stored, not even in a shortened form.
    EXPECT_EQ(Run({"--list-profiles"}).out, "");

    // Saved last, so that the empty listing above speaks for the refused names alone. Listing it
    // back in full shows that it was not cut.
    const CRun saved = Run({"--save-profile", longest});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(Run({"--list-profiles"}).out, longest + "\n");
}

}  // namespace
}  // namespace vitrelle
