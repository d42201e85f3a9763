// SPDX-License-Identifier: MIT
#include "export_file.h"

#include "archive.h"
#include "profile_names.h"
#include "profile_store.h"
#include "settings_store.h"
#include "support/archive_bytes.h"
#include "support/params_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace vitrelle;
using vitrelle::test::ByteVector;
using vitrelle::test::FromHex;

namespace {

// Exercises the export file format from both sides: profiles go from a settings store into a file,
// and files, exported or put together byte by byte, are parsed into items and imported into a
// store. The bytes asserted here fix the layout: a signature and version, a name and a record per
// profile, an end mark, and an optional block of extra settings behind it. Parsing is all or
// nothing, leaving an empty list on refusal. A name may appear plain, stored with a space as %20,
// or as display text with a mark behind it.
ByteVector Archived(const CVLParams& p)
{
    ByteVector bytes;
    WriteParams(p, bytes);
    return bytes;
}

ByteVector Concat(std::initializer_list<ByteVector> parts)
{
    ByteVector out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Binary mode keeps line-end bytes as they are, and istreambuf_iterator does not skip white space.
// A file that cannot be opened reads as an empty vector, the same as an empty file.
ByteVector ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The unnamed stream is closed at the end of the statement, so
// the bytes are in the file before a test reads it.
void WriteBytes(const std::filesystem::path& path, const ByteVector& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class ExportFileTest : public ::testing::Test {
protected:
    // Must stay before store: members are built in this order and store takes its path from temp,
    // and in teardown store goes first.
    test::CTempFolder temp{"vitrelle-export"};
    CSettingsStore store{temp / "store"};
};

TEST_F(ExportFileTest, ExportOfOneProfileHasTheDocumentedBytes)
{
    CVLParams profile;
    test::ChangeEveryField(profile);
    ASSERT_TRUE(SaveProfile(store, profile, u"a b"));

    const auto path = temp / "one.vitrprof";
    const CExportOutcome outcome = ExportProfilesToFile(store, {u"a b"}, path);
    ASSERT_EQ(outcome.kind, CExportOutcome::Kind::Written) << outcome.error;
    // The name has three characters but a count of 05, because the space is stored as %20. The
    // version is two bytes, low byte first.
    const ByteVector expected =
        Concat({FromHex("43 0100 43 FFFEFF05 6100 2500 3200 3000 6200"), Archived(profile), FromHex("9F")});
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(ExportFileTest, AnUnreadableProfileAbortsTheExportAndLeavesNoNewFile)
{
    SaveProfile(store, CVLParams(), u"good");
    // Written straight into the section, past SaveProfile, to plant a record that does not parse.
    store.WriteBinary(kProfilesSection, u"broken", FromHex("44 0100 00"));

    const auto fresh = temp / "fresh.vitrprof";
    // The list starts with a readable profile, so there is something that could be written before
    // the broken one is met; still no file may be left.
    CExportOutcome outcome = ExportProfilesToFile(store, {u"good", u"broken"}, fresh);
    EXPECT_EQ(outcome.kind, CExportOutcome::Kind::ProfileUnreadable);
    EXPECT_EQ(outcome.failedName, u"broken");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // An older file of the same name survives the failed export untouched.
    const auto older = temp / "older.vitrprof";
    WriteBytes(older, FromHex("43 0100 9F"));
    outcome = ExportProfilesToFile(store, {u"broken"}, older);
    EXPECT_EQ(outcome.kind, CExportOutcome::Kind::ProfileUnreadable);
    EXPECT_EQ(ReadBytes(older), FromHex("43 0100 9F"));

    // A file that cannot be created is its own outcome.
    outcome = ExportProfilesToFile(store, {u"good"}, temp / "no such folder" / "x.vitrprof");
    // The profile itself is readable, so the missing folder alone decides the outcome. The reason
    // is passed along in error, while an unreadable profile is named in failedName.
    EXPECT_EQ(outcome.kind, CExportOutcome::Kind::CannotCreate);
    EXPECT_FALSE(outcome.error.empty());
}

TEST_F(ExportFileTest, VersionZeroFilesWithEightBitNamesAndOldRecordsAreRead)
{
    CVLParams old;
    test::ChangeEveryField(old);
    old.style = 3;  // version 0 styles from 2 on read one lower
    // In version 0 the name is a count byte followed by 8-bit characters, without the FFFEFF that
    // comes before UTF-16 names.
    const ByteVector file = Concat({FromHex("43 0000 43 05"), ByteVector{'a', '%', '2', '0', 'b'},
                                    test::Bytes().VersionZeroRecord(old).data, FromHex("9F")});
    CImportProfileItems items;
    ASSERT_TRUE(ParseExportBytes(file, items));
    ASSERT_EQ(items.size(), 1u);
    // The item keeps the stored form a%20b. DisplayText, checked below, decodes it and adds one
    // character, a blank here because the name was not found in a store.
    EXPECT_EQ(items[0]->name, u"a%20b");
    EXPECT_EQ(items[0]->params.style, 2);
    EXPECT_EQ(items[0]->params.marginBottom, old.marginBottom);
    EXPECT_EQ(items[0]->params.shadow2Fill.color, old.shadow2Fill.color);
    EXPECT_EQ(items[0]->DisplayText(), u"a b ");
}

TEST_F(ExportFileTest, AnEmptyFileAndTrailingBytesAfterTheEndMarkAreAccepted)
{
    CImportProfileItems items;
    EXPECT_TRUE(ParseExportBytes(FromHex("43 0100 9F"), items));
    EXPECT_TRUE(items.empty());
    // The byte after the end mark is 00, not the 58 that opens a block of extras, so the rest is
    // ignored.
    EXPECT_TRUE(ParseExportBytes(FromHex("43 0100 9F 00 11 22"), items));
}

// Builds a two-profile file for the refusal cases.
ByteVector TwoProfileFile()
{
    CVLParams second;
    test::ChangeEveryField(second);
    return Concat({FromHex("43 0100 43 FFFEFF01 7800"), Archived(CVLParams()), FromHex("43 FFFEFF01 7900"),
                   Archived(second), FromHex("9F")});
}

TEST_F(ExportFileTest, MalformedFilesAreRefusedAsAWhole)
{
    const ByteVector good = TwoProfileFile();
    CImportProfileItems items;
    // Shows that the unaltered file parses, so the refusal of an altered copy comes from the
    // alteration.
    ASSERT_TRUE(ParseExportBytes(good, items));
    ASSERT_EQ(items.size(), 2u);

    struct Case {
        const char* label;
        ByteVector bytes;
    };
    ByteVector wrongSignature = good;
    wrongSignature[0] = 0x44;
    ByteVector version2 = good;
    version2[1] = 2;
    ByteVector strayByte = good;
    // end() - 1 is the place of the end mark, where the parser expects either a further profile or
    // the end.
    strayByte.insert(strayByte.end() - 1, 0x00);
    ByteVector badRecord = good;
    // Skips the signature and version (3), the profile marker (1) and the name (6: FFFEFF, the
    // count 01 and one UTF-16 unit), which makes index 10.
    badRecord[3 + 1 + 6] = 0x45;  // the first record's marker
    const std::vector<Case> cases = {
        {"first byte not the signature", wrongSignature},
        {"version 2", version2},
        {"a stray byte before the end mark", strayByte},
        {"a record that does not parse", badRecord},
        {"nothing at all", {}},
        {"a name longer than the file", FromHex("43 0100 43 FFFEFFFF FFFFFFFF 4100 9F")},
    };
    for (const Case& c : cases) {
        items.clear();
        // A leftover item gives the emptiness check its meaning: the parser itself has to clear
        // the list when it refuses.
        items.push_back(std::make_shared<CImportProfileItem>());
        EXPECT_FALSE(ParseExportBytes(c.bytes, items)) << c.label;
        EXPECT_TRUE(items.empty()) << c.label;
    }
}

TEST_F(ExportFileTest, TruncationAtEveryOffsetIsRefused)
{
    const ByteVector good = TwoProfileFile();
    // Runs from nothing at all to the file short of just its end mark, which is therefore
    // required.
    for (std::size_t length = 0; length < good.size(); ++length) {
        CImportProfileItems items;
        ASSERT_FALSE(ParseExportBytes(std::span(good).first(length), items)) << "cut at " << length;
        ASSERT_TRUE(items.empty());
    }
}

// Extra settings travel in a block after the end mark: readers that stop there see the same
// classic profiles as in a file without them.
TEST_F(ExportFileTest, ExtraSettingsFollowTheEndMarkAndComeBackThroughImport)
{
    CVLParams first;
    CVLParams second;
    test::ChangeEveryField(second);
    second.extra.letterSpacing = 250;
    ASSERT_TRUE(SaveProfile(store, first, u"a"));
    ASSERT_TRUE(SaveProfile(store, second, u"b"));
    const auto path = temp / "two.vitrprof";
    ASSERT_EQ(ExportProfilesToFile(store, {u"a", u"b"}, path).kind, CExportOutcome::Kind::Written);

    // Up to the end mark the file must match one without extras. Profile a has default extras and
    // gets no entry; entries give the profile's index counted from 0.
    const ByteVector classic = Concat({FromHex("43 0100 43 FFFEFF01 6100"), Archived(first),
                                       FromHex("43 FFFEFF01 6200"), Archived(second), FromHex("9F")});
    // One entry: profile 1, thirteen bytes holding letter spacing 250.
    EXPECT_EQ(ReadBytes(path),
              Concat({classic, FromHex("58 0100 01000000 01000000 0D000000 58 0100 0100 04000000 FA000000")}));

    CImportProfileItems items;
    ASSERT_EQ(ReadExportFile(path, items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->params.extra.letterSpacing, 0);
    EXPECT_EQ(items[1]->params.extra.letterSpacing, 250);

    CSettingsStore other{temp / "other"};
    // Items are chosen by display text, and this ReadExportFile was given no store to compare
    // with, so the names end in a blank. The store gets them without the mark.
    ASSERT_TRUE(ImportProfileItems(other, items, {u"a ", u"b "}));
    CVLParams loaded;
    ASSERT_TRUE(LoadProfile(other, loaded, u"b"));
    test::ExpectSameFields(loaded, second);
}

// Wrapping, the fixed canvas, tate-chu-yoko and markup, each alone and together, come back through
// the store and through an export file.
TEST_F(ExportFileTest, WrappingAndTheFixedCanvasComeBackThroughStoreAndExportFile)
{
    // The elements start with default extras, so a case differs only in the fields set for it.
    std::vector<CVLExtraParams> cases(7);
    cases[5].tcyDigits = 2;
    cases[6].markup = 1;
    cases[6].tcyDigits = CVLExtraParams::kMaxTcyDigits;
    cases[0].wrapWidth = 480;
    cases[1].wrapMode = CVLExtraParams::kWrapChar;
    cases[2].canvasWidth = 1280;
    cases[2].canvasHeight = 720;
    cases[3].place = CVLExtraParams::kBottomLeft;
    cases[3].fit = CVLExtraParams::kFitShrink;
    // Has to follow the assignment of wrapWidth to cases[0], or the combined case would lose its
    // 480.
    cases[4] = cases[0];
    cases[4].wrapMode = CVLExtraParams::kWrapChar;
    cases[4].canvasWidth = 640;
    cases[4].canvasHeight = 200;
    cases[4].place = CVLExtraParams::kTopRight;
    cases[4].fit = CVLExtraParams::kFitShrink;
    cases[4].letterSpacing = -20;
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CVLParams record;
        record.extra = cases[i];
        // Adding i to '0' gives a single character, so the names run from p0 to p6; more than ten
        // cases would run past the digits.
        names.push_back(u"p" + std::u16string(1, char16_t(u'0' + i)));
        ASSERT_TRUE(SaveProfile(store, record, names.back()));
        CVLParams loaded;
        ASSERT_TRUE(LoadProfile(store, loaded, names.back()));
        EXPECT_EQ(loaded.extra, cases[i]) << i;
    }
    const auto path = temp / "all.vitrprof";
    ASSERT_EQ(ExportProfilesToFile(store, names, path).kind, CExportOutcome::Kind::Written);
    CImportProfileItems items;
    ASSERT_EQ(ReadExportFile(path, items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(items[i]->params.extra, cases[i]) << i;
}

// The outline joins, with a width only the round join allows, come back through the store, an
// export file and an import into another store.
TEST_F(ExportFileTest, TheOutlineJoinsComeBackThroughStoreExportAndImport)
{
    std::vector<CVLParams> records(3);
    records[0].extra.outlineJoin = CVLExtraParams::kJoinRound;
    records[0].outlineWidth = 300;
    records[1].extra.outline2Join = CVLExtraParams::kJoinRound;
    records[2].extra.outlineJoin = records[2].extra.outline2Join = CVLExtraParams::kJoinRound;
    records[2].SetStyle(CVLParams::kOutline2);
    records[2].outline2Width = 512;
    const std::vector<std::u16string> names = {u"round", u"round2", u"both"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(SaveProfile(store, records[i], names[i]));
        CVLParams loaded;
        ASSERT_TRUE(LoadProfile(store, loaded, names[i]));
        test::ExpectSameFields(loaded, records[i]);
    }
    const auto path = temp / "joins.vitrprof";
    ASSERT_EQ(ExportProfilesToFile(store, names, path).kind, CExportOutcome::Kind::Written);
    CImportProfileItems items;
    ASSERT_EQ(ReadExportFile(path, items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), records.size());
    CSettingsStore other{temp / "other"};
    // Chosen by their display texts (the name and its mark).
    std::vector<std::u16string> chosen;
    for (const auto& item : items)
        chosen.push_back(item->DisplayText());
    ASSERT_TRUE(ImportProfileItems(other, items, chosen));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(items[i]->params.extra, records[i].extra) << i;
        CVLParams imported;
        ASSERT_TRUE(LoadProfile(other, imported, names[i]));
        test::ExpectSameFields(imported, records[i]);
    }
}

TEST_F(ExportFileTest, AMalformedExtrasBlockRefusesTheFileAndALaterLayoutIsIgnored)
{
    const ByteVector classic = Concat({FromHex("43 0100 43 FFFEFF01 6100"), Archived(CVLParams()),
                                       FromHex("43 FFFEFF01 6200"), Archived(CVLParams()), FromHex("9F")});
    const char* refused[] = {
        "58 0100 03000000",                                      // more entries than profiles
        "58 0100 01000000 02000000 0D000000",                    // an index past the last profile
        "58 0100 01000000 00000000 0D000000 58 0100 0100",       // truncated entry
        "58 0100 01000000 00000000 02000000 5900",               // extras that are not extras
        "58 0100 02000000 00000000 00000000 00000000 00000000",  // the same profile twice
    };
    // The file holds two profiles, 0 and 1, so three entries or an index of 2 cannot fit; the
    // third block promises 13 bytes and delivers 5. The damage sits after a complete classic part,
    // and still no profile is returned.
    for (const char* block : refused) {
        CImportProfileItems items;
        EXPECT_FALSE(ParseExportBytes(Concat({classic, FromHex(block)}), items)) << block;
        EXPECT_TRUE(items.empty());
    }
    CImportProfileItems items;
    // Layout 2 is passed over instead of refused, so even a count of FFFFFFFF does not matter:
    // both profiles arrive with default extras.
    ASSERT_TRUE(ParseExportBytes(Concat({classic, FromHex("58 0200 FFFFFFFF")}), items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->params.extra.letterSpacing, 0);
}

TEST_F(ExportFileTest, ReadingMarksExistingNamesAndImportWritesNamesExactlyAsStored)
{
    CVLParams existing;
    existing.fontSize = 11;
    SaveProfile(store, existing, u"x");

    CVLParams first, second, raw;
    first.fontSize = 21;
    second.fontSize = 22;
    raw.fontSize = 23;
    // The pointers refer to the locals above. The list has x twice and a name with a raw blank,
    // both of which WriteExportBytes takes as given; an export from the store would have carried
    // %20.
    const std::vector<std::pair<std::u16string, const CVLParams*>> entries = {
        {u"x", &first}, {u"new", &first}, {u"x", &second}, {u"a b", &raw}};
    ByteVector bytes;
    ASSERT_TRUE(WriteExportBytes(entries, bytes));
    const auto path = temp / "in.vitrprof";
    WriteBytes(path, bytes);

    CImportProfileItems items;
    // Passing the store makes the reader mark names that exist there with * and the others with a
    // blank.
    ASSERT_EQ(ReadExportFile(path, store, items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->DisplayText(), u"x*");
    EXPECT_EQ(items[1]->DisplayText(), u"new ");
    EXPECT_EQ(items[2]->DisplayText(), u"x*");
    EXPECT_EQ(items[3]->DisplayText(), u"a b ");

    // Choosing "x*" writes both entries of that name in file order: the later one wins.
    EXPECT_TRUE(ImportProfileItems(store, items, {u"x*", u"a b "}));
    CVLParams loaded;
    ASSERT_TRUE(LoadProfile(store, loaded, u"x"));
    EXPECT_EQ(loaded.fontSize, 22);
    EXPECT_FALSE(ProfileExists(store, u"new")) << "not chosen, not written";
    // The raw name is stored as it was, and so is not listed.
    EXPECT_TRUE(store.GetBinary(kProfilesSection, u"a b"));
    std::vector<std::u16string> names;
    EnumProfileNames(store, names);
    EXPECT_EQ(names, std::vector<std::u16string>{u"x"});
}

TEST_F(ExportFileTest, FilesThatCannotBeReadOrParsedWriteNothing)
{
    CImportProfileItems items;
    EXPECT_EQ(ReadExportFile(temp / "missing.vitrprof", store, items), CExportFileStatus::CannotOpen);
    const auto path = temp / "cut.vitrprof";
    ByteVector cut = TwoProfileFile();
    cut.pop_back();
    WriteBytes(path, cut);
    EXPECT_EQ(ReadExportFile(path, store, items), CExportFileStatus::Malformed);
    EXPECT_TRUE(items.empty());
    // Covers both attempts above: reading with a store looks names up in it but writes nothing.
    EXPECT_TRUE(store.EnumValues(kProfilesSection).empty());
}

// Each fill's gradient (angle, span, stops) comes back through the store, the last-exit values
// and an export file, beside the classic colours that hold its first and last stop.
TEST_F(ExportFileTest, GradientsOfEveryFillComeBackThroughStoreLastExitAndExportFile)
{
    CVLParams record;
    test::ChangeEveryField(record);
    int i = 0;
    // Each fill gets values of its own, so a fill saved in another's place would be noticed: the
    // first stop ends in 1 to 4 and the angles are 30, 60, 90 and 120.
    for (CVLBrushInfo* fill : {&record.canvasFill, &record.textFill, &record.shadowFill, &record.shadow2Fill}) {
        ++i;
        fill->fillType = CVLBrushInfo::kGradient;
        ASSERT_TRUE(fill->SetGradientStops({{0xffff0000u + std::uint32_t(i), 5}, {0xff00ff00, 50}, {0x800000ff, 95}}));
        fill->GradientExtra()->angle = 30.0f * float(i);
        fill->GradientExtra()->span = i % 2;
    }
    ASSERT_TRUE(SaveProfile(store, record, u"g"));
    ASSERT_TRUE(SaveLastExitValues(store, record, u"g"));
    CVLParams loaded;
    ASSERT_TRUE(LoadProfile(store, loaded, u"g"));
    test::ExpectSameFields(loaded, record);
    CVLParams last;
    std::u16string name;
    ASSERT_TRUE(ReadLastExitValues(store, last, name));
    // Saved and read by functions of their own, apart from the named profile, so the gradients are
    // checked again here.
    EXPECT_EQ(last.extra, record.extra);

    const auto path = temp / "gradients.vitrprof";
    ASSERT_EQ(ExportProfilesToFile(store, {u"g"}, path).kind, CExportOutcome::Kind::Written);
    CImportProfileItems items;
    ASSERT_EQ(ReadExportFile(path, items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->params.extra, record.extra);
    CSettingsStore other{temp / "other"};
    ASSERT_TRUE(ImportProfileItems(other, items, {u"g "}));  // the list shows " " after a new name
    ASSERT_TRUE(LoadProfile(other, loaded, u"g"));
    test::ExpectSameFields(loaded, record);
    EXPECT_EQ(loaded.shadow2Fill.GradientStops(), record.shadow2Fill.GradientStops());
    // The fourth fill's first stop, 0xffff0000 + 4, must also show in the classic colour field.
    EXPECT_EQ(loaded.shadow2Fill.gradientColor1, 0xffff0004u);
}

}  // namespace
