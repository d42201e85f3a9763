// SPDX-License-Identifier: MIT
// What vitrelle-render prints that came from a user or a file (profile names, paths, option
// words) is shown escaped: one line, nothing a terminal would act on, one printed form per input.
#include "display_text.h"
#include "run_render.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

// Raw bytes and the exact text Printable has to give for them.
struct CEscapeCase {
    std::string input;
    std::string shown;
};

const CEscapeCase kEscapeCases[] = {
    {"plain 名前 ✓", "plain 名前 ✓"},
    {"a\nb\r\tc", "a\\nb\\r\\tc"},
    {"\x1b[2J\x1b]0;title\x07", "\\e[2J\\e]0;title\\x07"},
    {std::string("nul\0x", 5), "nul\\x00x"},
    {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
    {"c1 \xc2\x80 \xc2\x85 \xc2\x9b \xc2\x9f", "c1 \\u{80} \\u{85} \\u{9B} \\u{9F}"},
    {"\xc2\xa0 stays", "\xc2\xa0 stays"},  // U+00A0 is no control
    {"back\\slash", "back\\\\slash"},
    // Bytes that are not UTF-8: a stray continuation, a cut sequence, an overlong form, a surrogate.
    {"\x85", "\\x85"},
    {"\xe3\x81", "\\xE3\\x81"},
    {"\xc0\x8a", "\\xC0\\x8A"},
    {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
    {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
};

TEST(PrintableTest, EscapesControlsBackslashesAndBrokenBytesOnly)
{
    // The message shows the escaped form, since the raw input would send its control codes to the
    // terminal running the tests.
    for (const CEscapeCase& c : kEscapeCases)
        EXPECT_EQ(Printable(c.input), c.shown) << c.shown;
}

TEST(PrintableTest, DifferentInputsStayDifferent)
{
    // A literal backslash sequence and the control it names must not print alike.
    EXPECT_NE(Printable("a\\nb"), Printable("a\nb"));
    // The first input is four characters, and its backslash is doubled, giving \\x85; the second
    // is a single byte, giving \x85.
    EXPECT_NE(Printable("\\x85"), Printable("\x85"));
    EXPECT_NE(Printable("\xc2\x85"), Printable("\x85"));
}

// Each test gets its own settings store through XDG_CONFIG_HOME, which the child inherits.
class PrintedTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into the optional before setenv, which may invalidate the pointer getenv gave.
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        savedXdg = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    }
    void TearDown() override
    {
        // Restores an unset variable as unset, not as an empty one.
        if (savedXdg)
            setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    CRun Run(const std::vector<std::string>& args) { return RunRender(args, temp.Path()); }

    test::CTempFolder temp{"vitrelle-printed"};
    std::optional<std::string> savedXdg;
};

TEST_F(PrintedTextTest, ListingShowsOneLinePerProfileWhateverTheNameHolds)
{
    // One literal is split before "31m" because a hex escape takes every hex digit that follows:
    // \x9b31 would be read as one value too large for a char.
    const std::vector<std::string> names = {"a\nb", "back\\slash",
                                            "c1\xc2\x9b"
                                            "31m",
                                            "esc\x1b[31m", "tab\there"};
    // Every name is saved by a run of its own; the store under XDG_CONFIG_HOME is what carries
    // them to the listing.
    for (const auto& name : names)
        ASSERT_EQ(Run({"--save-profile", name}).status, 0) << name;

    const CRun list = Run({"--list-profiles"});

    EXPECT_EQ(list.status, 0) << list.err;
    // Five names, five lines. Printed raw, the line feed in the first name would make six and look
    // like two profiles.
    EXPECT_EQ(list.out, "a\\nb\nback\\\\slash\nc1\\u{9B}31m\nesc\\e[31m\ntab\\there\n");
}

// One run and everything it prints: both streams are compared whole, so text on the wrong one
// fails as well.
struct CMessageCase {
    const char* label;
    std::vector<std::string> args;
    int status;
    std::string err;  // all of standard error
    std::string out;  // all of standard output
};

// Keeps the raw control bytes in args out of GoogleTest's own output.
void PrintTo(const CMessageCase& c, std::ostream* os)
{
    *os << c.label;
}

// Status 2 goes with a command line that cannot be understood, 1 with a request that fails when
// carried out. Positions in messages count from 1: in "#12\n34" the line feed is character 4,
// after '#', '1' and '2'.
const CMessageCase kMessageCases[] = {
    {"ReplacedProfile", {"--save-profile", "same\x1b[8m"}, 0, "", "replaced profile \"same\\e[8m\"\n"},
    {"MissingProfile",
     {"--delete-profile", "gone\r\nFAKE: done"},
     1,
     "vitrelle-render: no stored profile named \"gone\\r\\nFAKE: done\"\n",
     ""},
    {"MissingTextFile",
     {"--text-file", "no\x1b]2;x\x07.txt"},
     1,
     "vitrelle-render: cannot read the text file \"no\\e]2;x\\x07.txt\": No such file or directory\n",
     ""},
    {"UnknownOption",
     {"--\xc2\x9b"
      "2J"},
     2,
     "vitrelle-render: unknown option \"--\\u{9B}2J\" (see --help)\n",
     ""},
    {"BadColour",
     {"--fill", "#12\n34"},
     2,
     "vitrelle-render: not a colour or fill: \"#12\\n34\": \"\\n\" at character 4 is not a hex digit; a FILL is a"
     " colour, gradient:COLOR1,COLOR2 or texture:FILE, and colours are #RRGGBB, #RGB, #AARRGGBB (alpha first:"
     " #80FF0000 is half-transparent red), a CSS name (red, transparent), rgb(255,0,0) or rgba(255,0,0,0.5)\n",
     ""},
    {"ProfileFileNotUtf8Path",
     {"--profile-file", "absent\xff.vitrprof", "x"},
     1,
     "vitrelle-render: cannot open the profile file \"absent\\xFF.vitrprof\"\n",
     ""},
};

// Adds the parameter to the plain fixture, so these cases use the same store handling as the
// listing test.
class PrintedMessageTest : public PrintedTextTest, public ::testing::WithParamInterface<CMessageCase> {};

TEST_P(PrintedMessageTest, ShowsWhatCameFromOutsideEscaped)
{
    const CMessageCase& c = GetParam();
    // Stored first so that the ReplacedProfile row really replaces something; the other rows do
    // not name this profile.
    ASSERT_EQ(Run({"--save-profile", "same\x1b[8m"}).status, 0);

    const CRun run = Run(c.args);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Messages, PrintedMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle
