// SPDX-License-Identifier: MIT
// pakrun's messages carry texts from its own file (the caption, the folder name) and from the
// environment (TMPDIR). They reach a terminal, so their controls are shown escaped while the
// bootstrapper's own texts stay byte for byte.
#include "bootstrapper_fixture.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

struct CMessageCase {
    const char* label;
    std::string caption;
    std::string folder;
    std::string tmpSuffix;  // a folder made inside TMPDIR and used as TMPDIR
    std::string shownCaption;
    std::string shownFolder;
    std::string shownSuffix;
};

void PrintTo(const CMessageCase& c, std::ostream* os)
{
    *os << c.label;
}

const CMessageCase kMessageCases[] = {
    {"CaptionWithTerminalCommands", "Evil\x1b[2J\x1b]0;owned\x07", "folder", "", "Evil\\e[2J\\e]0;owned\\x07", "folder",
     ""},
    {"CaptionWithLineBreaks", "Fake\r\nroot: ok\t", "folder", "", "Fake\\r\\nroot: ok\\t", "folder", ""},
    {"CaptionWithC1Controls",
     "A\xc2\x9b"
     "31mB\xc2\x85",
     "folder", "", "A\\u{9B}31mB\\u{85}", "folder", ""},
    {"CaptionWithBackslash", "C:\\Setup", "folder", "", "C:\\\\Setup", "folder", ""},
    {"FolderWithControls", "ヴィトレル", "new\nline\x1b[m", "", "ヴィトレル", "new\\nline\\e[m", ""},
    {"TemporaryFolderWithControls", "ヴィトレル", "folder", "t\x7f\x1b[1m", "ヴィトレル", "folder", "t\\x7F\\e[1m"},
};

class PakrunMessages : public CBootstrapperTest, public ::testing::WithParamInterface<CMessageCase> {};

// A regular file where the extraction folder belongs makes pakrun report the path it could not
// make, prefixed with the caption.
TEST_P(PakrunMessages, ShowTextsFromOutsideEscaped)
{
    const CMessageCase& c = GetParam();
    CPayload payload;
    payload.caption = c.caption;
    payload.folder = c.folder;
    const fs::path boot = Pack(payload);
    fs::path tmp = folder_.Tmp();
    if (!c.tmpSuffix.empty()) {
        tmp /= c.tmpSuffix;
        fs::create_directory(tmp);
    }
    WriteFile(tmp / c.folder, "in the way");

    const CProcessResult run = Run(boot, {{"TMPDIR", tmp.string()}});

    const std::string shownTmp = folder_.Tmp().string() + (c.shownSuffix.empty() ? std::string() : "/" + c.shownSuffix);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.shownCaption + ": テンポラリファイルを作成できません。\r\n\r\n" + shownTmp + "/" +
                           c.shownFolder + "\n");
    EXPECT_FALSE(fs::exists(folder_.Rec() / "cwd")) << "the installer ran";
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunMessages, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pakrun::test
