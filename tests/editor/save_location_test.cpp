// SPDX-License-Identifier: MIT
#include "save_location.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace vitrelle::test {
namespace {

// Checks the path helpers of CSaveLocation against tables of inputs and expected results: the file
// name suggested for a text, the folder a save starts in, and the name of a companion file. The
// name and companion checks work on strings alone, while the folder check creates real entries in
// a temporary folder. Repeat() builds the long texts, and their expected cuts, from a unit that
// may span several code units.
QString Repeat(const char16_t* unit, int count)
{
    return QString::fromStdU16String(std::u16string(unit)).repeated(count);
}

// The name ends up in the test name; text is what the user typed and suggested is the whole file
// name, extension included.
struct NameCase {
    const char* name;
    QString text;
    QString suggested;
};

class SuggestedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SuggestedName, ComesFromTheFirstLineAndIsSafeToUseAsAFileName)
{
    const QString suggested = CSaveLocation::SuggestedFileName(GetParam().text);
    EXPECT_EQ(suggested, GetParam().suggested);
    // The limit counts UTF-8 bytes, not characters, and the 4 is for ".png". For 33 kana of three
    // bytes each that makes 99 + 4 = 103 bytes.
    EXPECT_LE(suggested.toUtf8().size(), CSaveLocation::kMaxStemBytes + 4);
}

// Each refused character becomes one underscore, so the quoted star gives three, and a stem with
// nothing left falls back to "vitrelle". The control-character text passes its length of 9 because
// the NUL would otherwise end it, and is split into pieces so that \x7f and \x1b do not take the
// next letter as a hex digit. Cuts fall between whole visible characters: five 18-byte families
// make 90 bytes and a sixth would make 108. In the last case 99 letters and a blank fill the 100
// bytes, then the blank is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, SuggestedName,
    ::testing::Values(
        NameCase{"Plain", QStringLiteral("Hello"), QStringLiteral("Hello.png")},
        NameCase{"JapaneseKeptAsTyped", QStringLiteral("見出し　テスト"), QStringLiteral("見出し　テスト.png")},
        NameCase{"FirstLineOnly", QStringLiteral("一行目\n二行目"), QStringLiteral("一行目.png")},
        NameCase{"WindowsLineEnd", QStringLiteral("line\r\nnext"), QStringLiteral("line.png")},
        NameCase{"UnicodeLineSeparator", QString::fromStdU16String(u"above\u2028below"), QStringLiteral("above.png")},
        NameCase{"TrimmedIncludingIdeographicSpace", QStringLiteral("\u3000  見出し \t\n"),
                 QStringLiteral("見出し.png")},
        NameCase{"SlashAndBackslash", QStringLiteral("a/b\\c"), QStringLiteral("a_b_c.png")},
        NameCase{"RefusedByMemoryCards", QStringLiteral("why? <yes>|no: \"*\""),
                 QStringLiteral("why_ _yes__no_ ___.png")},
        NameCase{"NulAndControls",
                 QString::fromStdU16String(std::u16string(u"a\0b\tc\x7f"
                                                          u"d\x1b"
                                                          u"e",
                                                          9)),
                 QStringLiteral("a b c d e.png")},
        NameCase{"LeadingDotsWouldHideIt", QStringLiteral("...hidden"), QStringLiteral("hidden.png")},
        NameCase{"TrailingDots", QStringLiteral("wait..."), QStringLiteral("wait.png")},
        NameCase{"DotDot", QStringLiteral(".."), QStringLiteral("vitrelle.png")},
        NameCase{"Empty", QString(), QStringLiteral("vitrelle.png")},
        NameCase{"OnlyBlanks", QStringLiteral("  \t "), QStringLiteral("vitrelle.png")},
        NameCase{"EmptyFirstLine", QStringLiteral("\nsecond"), QStringLiteral("vitrelle.png")},
        NameCase{"LongAscii", QString(300, u'a'), QString(CSaveLocation::kMaxStemBytes, u'a') + QStringLiteral(".png")},
        // Three bytes each: 33 of them fit in 100 bytes.
        NameCase{"LongJapanese", Repeat(u"あ", 60), Repeat(u"あ", 33) + QStringLiteral(".png")},
        // A letter and its combining accent (three bytes together) are never parted.
        NameCase{"CombiningMarksStayWithTheirLetter", Repeat(u"e\u0301", 40),
                 Repeat(u"e\u0301", 33) + QStringLiteral(".png")},
        // A family emoji: three people joined by zero-width joiners, 18 bytes, kept whole.
        NameCase{"EmojiSequencesStayWhole", Repeat(u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 10),
                 Repeat(u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 5) + QStringLiteral(".png")},
        // Cut right after a blank: the blank goes too.
        NameCase{"CutBeforeABlank", QString(99, u'b') + QStringLiteral(" and more"),
                 QString(99, u'b') + QStringLiteral(".png")}),
    [](const auto& info) { return std::string(info.param.name); });

// Which of the three candidate folders exist (a file of the name counts as missing).
struct FolderCase {
    const char* name;
    const char* last;      // "dir", "file", "missing" or "" (never saved)
    const char* pictures;  // "dir" or "missing"
    const char* home;      // "dir" or "missing"
    // Doubles as the entry's name below the temporary folder, from which the test rebuilds the
    // expected path.
    const char* chosen;    // "last", "pictures", "home" or "" (none)
};

class StartFolder : public ::testing::TestWithParam<FolderCase> {};

// Creates the three candidates as the case describes them, then expects the first real folder in
// the order last, pictures, home.
TEST_P(StartFolder, IsTheFirstCandidateThatIsAnExistingFolder)
{
    const FolderCase& c = GetParam();
    CTempFolder temp("vitrelle-save-folder");
    // Turns a kind into a candidate path, creating the entry where the kind asks for one. The role
    // is the entry's name, so the three candidates never collide.
    const auto make = [&](const char* role, const char* kind) -> QString {
        const std::string what(kind);
        // An empty kind yields an empty path, as when nothing was ever saved.
        if (what.empty())
            return QString();
        const std::filesystem::path path = temp / role;
        // "missing" matches neither branch: the path is returned but nothing exists there.
        if (what == "dir")
            std::filesystem::create_directory(path);
        else if (what == "file")
            std::ofstream(path) << "not a folder";
        return QString::fromStdString(path.string());
    };
    const QString last = make("last", c.last);
    const QString pictures = make("pictures", c.pictures);
    const QString home = make("home", c.home);
    const std::string chosen(c.chosen);
    // The empty choice is handled apart because joining an empty name to the temporary folder
    // would give that folder itself, not "none".
    const QString expected =
        chosen.empty() ? QString() : QDir(QString::fromStdString((temp / chosen).string())).absolutePath();
    EXPECT_EQ(CSaveLocation::StartFolder(last, pictures, home), expected);
}

// A last folder that is gone and one replaced by a file must both fall through to pictures, so
// mere existence of the path is not enough. With no folder at all the result is an empty string.
INSTANTIATE_TEST_SUITE_P(Table, StartFolder,
                         ::testing::Values(FolderCase{"LastFolderFirst", "dir", "dir", "dir", "last"},
                                           FolderCase{"NeverSaved", "", "dir", "dir", "pictures"},
                                           FolderCase{"LastFolderGone", "missing", "dir", "dir", "pictures"},
                                           FolderCase{"LastFolderNowAFile", "file", "dir", "dir", "pictures"},
                                           FolderCase{"NoPicturesFolder", "", "missing", "dir", "home"},
                                           FolderCase{"NothingExists", "missing", "missing", "missing", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mark goes before the last dot of the file name only: "a.b.webp" keeps its inner dot, the dot
// in the folder "/p.d" does not count, and the leading dot of ".hidden" starts no extension, so
// the mark goes at the end.
TEST(CompanionFileName, GoesBeforeTheExtensionOfTheName)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/p/name.png"), QStringLiteral("/p/name@2x.png")},
        {QStringLiteral("/p/a.b.webp"), QStringLiteral("/p/a.b@2x.webp")},
        {QStringLiteral("/p.d/name"), QStringLiteral("/p.d/name@2x")},
        {QStringLiteral("/p/.hidden"), QStringLiteral("/p/.hidden@2x")},
        {QStringLiteral("見出し.jpeg"), QStringLiteral("見出し@2x.jpeg")},
    };
    // One loop covers all pairs, so the path is added to the message to tell which one failed.
    for (const auto& [path, companion] : cases)
        EXPECT_EQ(CSaveLocation::CompanionFileName(path), companion) << path.toStdString();
}

}  // namespace
}  // namespace vitrelle::test
