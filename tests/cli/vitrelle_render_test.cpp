// SPDX-License-Identifier: MIT
#include "render.h"
#include "run_render.h"
#include "support/png_read.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

// Runs vitrelle-render as a child process and checks its exit status, its messages and the files
// it leaves. Each test gets a folder of its own, which is the child's working directory, so
// relative names such as out.png land there. Tests of pictures read the PNG back and compare it
// with what Render or RenderScaled gives in the test process, so an option changed on a command
// line needs the same change in CVLParams. Tests of refusals expect status 2 for bad arguments or
// text and status 1 for a picture that cannot be made or written, and most use Files() to show
// that nothing was left behind.
class VitrelleRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart, and the test's name
        // keeps tests of one process apart.
        folder = fs::temp_directory_path() / ("vitrelle-render-test-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left a folder of this name, since process ids
        // come round again. Its files would upset the tests that compare Files() with an exact
        // list.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Gives the names directly in the folder, subfolders included but not what they hold.
    // directory_iterator promises no order, so the names are sorted to compare equal with a
    // written list.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
};

TEST_F(VitrelleRenderTest, WritesATransparentPngOfTheEngineSize)
{
    const CRun run = RunRender({"--style", "outline2", "--size", "64", "縁取り Outline", "-o", "out.png"}, folder);
    // ASSERT ends the test here and shows the child's message; going on would only report a
    // missing picture.
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = test::ReadPngFile((folder / "out.png").string());
    ASSERT_TRUE(png);
    // Colour type 6 in PNG is red, green, blue and alpha, so the transparency is stored for each
    // pixel.
    EXPECT_EQ(png->colorType, 6);

    CVLRenderContext context;
    CVLParams p;
    // Style 2 is what the command line calls outline2.
    p.SetStyle(2);
    p.fontSize = 64;
    const auto expected = Render(context, u"縁取り Outline", p);
    ASSERT_TRUE(expected);
    EXPECT_EQ(png->width, expected->Width());
    EXPECT_EQ(png->height, expected->Height());
    // The corner lies outside the letters, so it must be wholly transparent, with no colour left
    // in it either.
    EXPECT_EQ(png->At(0, 0), 0u);
    EXPECT_EQ(png->pixels, expected->StraightPixels());
}

TEST_F(VitrelleRenderTest, SoftShadowAndGlowAreTheEnginesImage)
{
    // The glow value is a colour and a radius in one argument: #80FFD700,9 becomes glowColor
    // 0x80FFD700, with alpha 0x80 in the top byte, and glowRadius 9.
    const CRun run = RunRender({"--style", "shadow2", "--shadow-blur", "6", "--shadow2-blur", "14", "--glow",
                                "#80FFD700,9", "--size", "40", "ぼかし Soft", "-o", "soft.png"},
                               folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = test::ReadPngFile((folder / "soft.png").string());
    ASSERT_TRUE(png);

    CVLRenderContext context;
    CVLParams p;
    p.SetStyle(CVLParams::kShadow2);
    p.fontSize = 40;
    p.extra.shadowBlur = 6;
    p.extra.shadow2Blur = 14;
    p.extra.glowColor = 0x80FFD700;
    p.extra.glowRadius = 9;
    const auto expected = Render(context, u"ぼかし Soft", p);
    ASSERT_TRUE(expected);
    EXPECT_EQ(png->width, expected->Width());
    EXPECT_EQ(png->height, expected->Height());
    EXPECT_EQ(png->pixels, expected->StraightPixels());
}

// The round join reaches the engine: the same picture as the engine's, wider than square copies
// could be.
TEST_F(VitrelleRenderTest, RoundOutlinesAreTheEnginesPicture)
{
    // A width of 150 is over the 100 a square outline may have, so the run succeeds only if the
    // round join is taken in. The second outline must be round as well, because square copies of
    // it span the first one's width and would meet the same limit.
    const CRun run = RunRender({"--style", "outline2", "--outline", "red,150", "--outline-join", "round", "--outline2",
                                "blue,40", "--outline2-join", "round", "O", "-o", "out.png"},
                               folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = test::ReadPngFile((folder / "out.png").string());
    ASSERT_TRUE(png);

    CVLRenderContext context;
    CVLParams p;
    p.SetStyle(CVLParams::kOutline2);
    p.outlineColor = 0xFFFF0000;
    p.outlineWidth = 150;
    p.outline2Color = 0xFF0000FF;
    p.outline2Width = 40;
    p.extra.outlineJoin = p.extra.outline2Join = CVLExtraParams::kJoinRound;
    const auto expected = Render(context, u"O", p);
    ASSERT_TRUE(expected && expected->IsValid());
    EXPECT_EQ(png->width, expected->Width());
    EXPECT_EQ(png->pixels, expected->StraightPixels());
}

TEST_F(VitrelleRenderTest, BadValuesExitWithStatusTwoAndWriteNothing)
{
    // Each case carries the text x, so a missing text cannot be the reason for the refusal. The
    // outline of 150 is refused because no join is given and the square limit of 100 applies.
    const std::vector<std::vector<std::string>> cases = {
        {"--style", "fancy", "x"},     {"--fill", "#GGG", "x"},          {"--size", "-4", "x"},
        {"--frobnicate", "x"},         {"--shadow-blur", "-2", "x"},     {"--glow", "nocolour,4", "x"},
        {"--outline", "red,150", "x"}, {"--outline-join", "bevel", "x"},
    };
    for (const auto& args : cases) {
        auto full = args;
        full.insert(full.end(), {"-o", "out.png"});
        const CRun run = RunRender(full, folder);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err.find("vitrelle-render: "), std::string::npos) << args[0];
        EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << "a bad value does not print the whole usage";
        // The cases share one folder, so a file written by one of them would fail the later ones
        // too; the first failure is the one to look at.
        EXPECT_TRUE(Files().empty()) << args[0];
    }
}

TEST_F(VitrelleRenderTest, MarkupErrorsNameTheirLineAndColumnAndWriteNothing)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ok\nab<span>cd", "markup error on line 2, column 3: unclosed <span>"},
        {"<tcy>1<ruby>漢<rt>かん</rt></ruby></tcy>", "markup error on line 1, column 7: <ruby> inside <tcy>"},
        {"x<blink>y</blink>", "markup error on line 1, column 2: unknown tag <blink>"},
        {"<span color=\"nope\">x</span>", "markup error on line 1, column 1: "},
    };
    for (const auto& [text, message] : cases) {
        const CRun run = RunRender({"--markup", "--vertical", "-o", "out.png", text}, folder);
        EXPECT_EQ(run.status, 2) << text;
        EXPECT_NE(run.err.find("vitrelle-render: " + message), std::string::npos) << run.err;
        EXPECT_TRUE(Files().empty()) << text;
    }
    // Without --markup the same text is only text.
    EXPECT_EQ(RunRender({"-o", "out.png", "ab<span>cd"}, folder).status, 0);
}

TEST_F(VitrelleRenderTest, MarkupAndTateChuYokoDrawWhatTheEngineDraws)
{
    const std::string text = "<span color=\"red\">平成</span>31年<ruby>漢<rt>かん</rt></ruby>";
    // The font is named here and in the parameters below, so that both pictures ask for the same
    // one. The text holds a run of two digits, 31, for --tcy 2 to act on.
    const CRun run =
        RunRender({"--markup", "--vertical", "--tcy", "2", "--font", "IPAGothic", "-o", "out.png", text}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = test::ReadPngFile((folder / "out.png").string());
    ASSERT_TRUE(png);
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.direction = CVLParams::kVertical;
    p.extra.markup = 1;
    p.extra.tcyDigits = 2;
    CVLRenderContext context;
    const auto expected = Render(context, u"<span color=\"red\">平成</span>31年<ruby>漢<rt>かん</rt></ruby>", p);
    ASSERT_TRUE(expected);
    EXPECT_EQ(png->pixels, expected->StraightPixels());
}

TEST_F(VitrelleRenderTest, InvalidUtf8IsRefused)
{
    // The bytes FF and FE occur nowhere in valid UTF-8. The name - makes the program read its text
    // from standard input, where the third argument is fed.
    const CRun run = RunRender({"--text-file", "-", "-o", "out.png"}, folder, "abc\xff\xfe");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("UTF-8"), std::string::npos);
    EXPECT_TRUE(Files().empty());
}

TEST_F(VitrelleRenderTest, NothingToDrawIsReportedAndNotWritten)
{
    // The old content is plain text rather than a PNG, so any write to the file, even of an empty
    // picture, shows up in the comparison below.
    std::ofstream(folder / "keep.png") << "previous image";
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    // An empty argument, an empty standard input, and a left margin that takes the canvas past the
    // largest side. All three are well-formed requests, hence status 1 and not 2.
    const Case cases[] = {
        {{"--text", "", "-o", "keep.png"}, ""},
        {{"--text-file", "-", "-o", "keep.png"}, ""},
        {{"--margins", "40000,0,0,0", "big", "-o", "keep.png"}, ""},
    };
    for (const auto& c : cases) {
        const CRun run = RunRender(c.args, folder, c.input);
        EXPECT_EQ(run.status, 1) << c.args[1];
        EXPECT_FALSE(run.err.empty());
        std::ifstream in(folder / "keep.png");
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, "previous image") << "an existing file stays as it was";
    }
}

// A canvas too large to make names the limit it passes: a side over 32767 pixels, or more pixels
// than the 512 MiB limit allows with every side within it.
TEST_F(VitrelleRenderTest, TooLargeImagesNameTheLimitTheyPass)
{
    const std::string sideLimit =
        "vitrelle-render: the image would be too large to make (more than 32767 pixels a side); nothing written\n";
    struct Case {
        const char* margins;
        std::string begins;
        std::string ends;
    };
    // Margins are left, top, right, bottom. The second case passes the side limit by its bottom
    // margin alone, 32768 against 32767. In the third both sides stay a little over 20000, within
    // the side limit, but together they make more than 400,000,000 pixels. The figures in that
    // message depend on how large the word is drawn, so only its beginning and end are compared.
    const Case cases[] = {
        {"40000,0,0,0", sideLimit, ""},
        {"0,0,0,32768", sideLimit, ""},
        {"20000,20000,0,0", "vitrelle-render: the image would be too large to make (2",
         " pixels is more than the 512 MiB limit); nothing written\n"},
    };
    for (const Case& c : cases) {
        const CRun run = RunRender({"--margins", c.margins, "big", "-o", "out.png"}, folder);
        EXPECT_EQ(run.status, 1) << c.margins;
        EXPECT_EQ(run.err.substr(0, c.begins.size()), c.begins) << run.err;
        // Without this check a message shorter than the expected end would make the subtraction
        // below wrap round, and substr would throw.
        ASSERT_GE(run.err.size(), c.ends.size());
        EXPECT_EQ(run.err.substr(run.err.size() - c.ends.size()), c.ends) << run.err;
        EXPECT_TRUE(Files().empty()) << c.margins;
    }
}

TEST_F(VitrelleRenderTest, FailedWriteLeavesNoPartialFile)
{
    fs::create_directory(folder / "taken");  // the target name is a folder: it is refused
    const CRun run = RunRender({"Hello", "-o", "taken"}, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos);
    // The exact list also rules out a temporary file left beside the target, and the next check
    // one left inside it.
    EXPECT_EQ(Files(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_empty(folder / "taken"));

    const CRun missing = RunRender({"Hello", "-o", "no/such/folder/out.png"}, folder);
    EXPECT_EQ(missing.status, 1);
}

TEST_F(VitrelleRenderTest, StandardOutputCarriesThePng)
{
    const CRun run = RunRender({"-o", "-", "Piped"}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    // The child's two outputs are collected apart, so run.out holds just the bytes of standard
    // output, which must decode as a PNG as they stand.
    const auto png = test::DecodePng(std::vector<std::uint8_t>(run.out.begin(), run.out.end()));
    ASSERT_TRUE(png);
    EXPECT_GT(png->width, 10);
}

TEST_F(VitrelleRenderTest, TextFileKeepsItsLinesAndLosesItsByteOrderMark)
{
    // The picture must equal that of "one\ntwo": the three mark bytes draw nothing, \r\n is a
    // single line break, and the last newline adds no third line. The text may not begin with a
    // digit or a letter from a to f, which would be read as part of the \xBF escape.
    std::ofstream(folder / "in.txt", std::ios::binary) << "\xEF\xBB\xBFone\r\ntwo\n";
    ASSERT_EQ(RunRender({"--text-file", "in.txt", "-o", "file.png"}, folder).status, 0);
    ASSERT_EQ(RunRender({"-o", "arg.png", "one\ntwo"}, folder).status, 0);
    const auto fromFile = test::ReadPngFile((folder / "file.png").string());
    const auto fromArg = test::ReadPngFile((folder / "arg.png").string());
    ASSERT_TRUE(fromFile && fromArg);
    EXPECT_EQ(fromFile->pixels, fromArg->pixels);
}

TEST_F(VitrelleRenderTest, BatchWritesOneNumberedImagePerLine)
{
    const CRun run = RunRender({"--batch", "-o", "cap.png"}, folder, "first\n\nthird\nfourth\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The numbers are those of the input lines: the empty second line gets no image but still
    // counts, so third goes to cap-3. The newline at the end starts no fifth line.
    EXPECT_EQ(Files(), (std::vector<std::string>{"cap-1.png", "cap-3.png", "cap-4.png"}));
    const auto third = test::ReadPngFile((folder / "cap-3.png").string());
    ASSERT_TRUE(third);
    CVLRenderContext context;
    CVLParams p;
    const auto expected = Render(context, u"third", p);
    EXPECT_EQ(third->width, expected->Width());
}

// --scale draws the engine's scaled image, alone and in a batch; scale 1 is the image without it.
TEST_F(VitrelleRenderTest, ScaleDrawsTheDesignLargerAloneAndInABatch)
{
    // The four margins differ, so a mix-up of their order would change the picture.
    const std::vector<std::string> design = {"--style", "outline",   "--outline", "#FF0000,2", "--size",
                                             "20",      "--margins", "3,1,2,4",   "--font",    "IPAGothic"};
    auto run = [&](std::vector<std::string> extra, const std::string& input = "") {
        std::vector<std::string> args = design;
        args.insert(args.end(), extra.begin(), extra.end());
        return RunRender(args, folder, input);
    };
    ASSERT_EQ(run({"縁 Edge", "-o", "plain.png"}).status, 0);
    ASSERT_EQ(run({"--scale", "1", "縁 Edge", "-o", "one.png"}).status, 0);
    const CRun two = run({"--scale", "2", "縁 Edge", "-o", "two.png"});
    ASSERT_EQ(two.status, 0) << two.err;
    const CRun batch = run({"--scale=1.5", "--batch", "-o", "line.png"}, "縁 Edge\nxy\n");
    ASSERT_EQ(batch.status, 0) << batch.err;

    const auto plain = test::ReadPngFile((folder / "plain.png").string());
    const auto one = test::ReadPngFile((folder / "one.png").string());
    const auto scaled = test::ReadPngFile((folder / "two.png").string());
    const auto line = test::ReadPngFile((folder / "line-1.png").string());
    ASSERT_TRUE(plain && one && scaled && line);
    EXPECT_EQ(one->pixels, plain->pixels);
    // Twice the size; more only by what rounding the six glyphs' positions to whole pixels at
    // each size may add.
    EXPECT_GE(scaled->width, 2 * plain->width);
    // For a plain width of 100 this accepts 200 to 209.
    EXPECT_LE(scaled->width, 2 * plain->width + 9);
    EXPECT_GE(scaled->height, 2 * plain->height);
    EXPECT_LE(scaled->height, 2 * plain->height + 9);

    CVLRenderContext context;
    CVLParams p;
    p.SetStyle(CVLParams::kOutline);
    p.outlineColor = 0xffff0000;
    p.outlineWidth = 2;
    p.fontSize = 20;
    p.fontName = u"IPAGothic";
    // Sizes stay those of the unscaled design; the factor goes to RenderScaled alone.
    p.marginLeft = 3;
    p.marginTop = 1;
    p.marginRight = 2;
    p.marginBottom = 4;
    const auto expectedTwo = RenderScaled(context, u"縁 Edge", p, 2.0f);
    const auto expectedLine = RenderScaled(context, u"縁 Edge", p, 1.5f);
    ASSERT_TRUE(expectedTwo && expectedLine);
    EXPECT_EQ(scaled->pixels, expectedTwo->StraightPixels());
    EXPECT_EQ(line->width, expectedLine->Width());
    EXPECT_EQ(line->pixels, expectedLine->StraightPixels());
}

TEST_F(VitrelleRenderTest, ScaleOutOfRangeOrNotANumberIsRefused)
{
    // Values on both sides of the range, then a word, a number with a letter after it, an empty
    // value and nan. Every comparison with nan is false, so a check that only asks whether the
    // value is below 1 or above 4 would let it through.
    for (const std::string scale : {"0.5", "4.5", "0", "-2", "two", "2x", "", "nan"}) {
        const CRun run = RunRender({"--scale", scale, "x", "-o", "out.png"}, folder);
        EXPECT_EQ(run.status, 2) << scale;
        EXPECT_NE(run.err.find("vitrelle-render: the scale must be a number from 1 to 4 (such as 2 or 1.5), not \"" +
                               scale + "\""),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(Files().empty()) << scale;
    }
}

// An outline the scale makes wider than any outline drawn says so, instead of a general
// "nothing to draw".
TEST_F(VitrelleRenderTest, ScaleNamesAnOutlineItMakesTooWide)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each width is allowed before scaling and passes its limit only when multiplied: 30 by 4 is
    // 120, 200 by 3 is 600, 40 by 3 is 120. That is why the status is 1, while a width too large
    // as given ends with 2.
    const std::vector<Case> cases = {
        {{"--style", "outline2", "--outline2", "red,30", "--scale", "4"},
         "at --scale 4 the --outline2 width is 120 pixels, more than the 100 a square outline may have"},
        // Round outlines may be wider, up to their own limit.
        {{"--style", "outline", "--outline", "red,200", "--outline-join", "round", "--scale", "3"},
         "at --scale 3 the --outline width is 600 pixels, more than the 512 a round outline may have"},
        // Square copies of the second outline span the first one's width too.
        {{"--style", "outline2", "--outline", "red,40", "--outline-join", "round", "--scale", "3"},
         "at --scale 3 the --outline width is 120 pixels, more than the 100 a square outline may have"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"x", "-o", "out.png"});
        const CRun run = RunRender(args, folder);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(Files().empty()) << c.message;
    }
    // Within the round limit the scaled outline is drawn.
    const CRun run = RunRender(
        {"--style", "outline", "--outline", "red,100", "--outline-join", "round", "--scale", "4", "x", "-o", "out.png"},
        folder);
    // 100 by 4 is 400, over the square limit of 100 but under the round one of 512.
    EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace vitrelle
