// SPDX-License-Identifier: MIT
#include "profile_names.h"
#include "profile_store.h"

#include "archive.h"
#include "params.h"
#include "settings_store.h"
#include "support/params_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vitrelle;

namespace {

// Tests how profiles are kept in a settings store: the escaping that turns a profile name into a
// value name, the check on names a user may give, and saving, loading, listing, deleting and
// importing. The escaping tests are driven by a table of cases; the store tests share a fixture
// with a store in a temporary folder. Many of them write raw values into the store behind the
// profile functions, or read them back, so that the stored form is checked as well as the round
// trip. Targets are often filled with other values first, to show whether a call overwrites,
// resets or leaves them.
struct EscapeCase {
    const char* label;
    std::u16string name;
    std::u16string escaped;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EscapeCase; without it a failing case is printed as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.label;
}

class EscapeNameTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeNameTest, EscapesAndComesBack)
{
    const EscapeCase& c = GetParam();
    EXPECT_EQ(EscapeName(c.name), c.escaped);
    EXPECT_EQ(UnescapeName(c.escaped), c.name);
    EXPECT_TRUE(IsCanonicalValueName(c.escaped));
}

// The last argument turns each label into the end of a test name, so labels must be unique and
// hold only letters, digits or underscores. Escapes have two upper-case hex digits: the slash is
// 0x2F and becomes %2F, and the percent sign itself becomes %25, which keeps decoding unambiguous.
// Code units from 0x80 up pass through, even the unpaired surrogate 0xD800.
INSTANTIATE_TEST_SUITE_P(Names, EscapeNameTest,
                         ::testing::Values(EscapeCase{"Unreserved", u"Az09-._~", u"Az09-._~"},
                                           EscapeCase{"SpaceAndSlash", u"a b/c", u"a%20b%2Fc"},
                                           EscapeCase{"Japanese", u"縦書き設定", u"縦書き設定"},
                                           EscapeCase{"Percent", u"100%", u"100%25"},
                                           EscapeCase{"Parenthesis", u"(x)", u"%28x%29"},
                                           EscapeCase{"BackslashAndControls", u"\\\x01\x1f\x7f", u"%5C%01%1F%7F"},
                                           EscapeCase{"HighCodeUnitsKept", u"\x80\xff\xD800", u"\x80\xff\xD800"},
                                           EscapeCase{"Empty", u"", u""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(UnescapeNameTest, LenientForFormsEscapeNeverWrites)
{
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"x%2fy", u"x/y"},   // lower-case digits are read
        {u"%zz%", u"%zz%"},   // "%" without two hex digits stays
        {u"ab%4", u"ab%4"},   // cut short at the end
        {u"ab%00cd", u"ab"},  // an escaped zero ends the name
        {u"%41%42", u"AB"},   // scanning continues behind each escape
        {u"%2541", u"%41"},   // no second round
    };
    // Narrowing unit by unit loses nothing for the message, because these inputs are all ASCII.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnescapeName(in), out) << std::string(in.begin(), in.end());
    // Each of these decodes to a name that escapes to something else: x%2Fy, a%20b and ab.
    EXPECT_FALSE(IsCanonicalValueName(u"x%2fy"));
    EXPECT_FALSE(IsCanonicalValueName(u"a b"));
    EXPECT_FALSE(IsCanonicalValueName(u"ab%00cd"));
}

TEST(CheckProfileNameTest, RefusesEmptyAndParenthesisedNamesOnly)
{
    EXPECT_EQ(CheckProfileName(u""), CProfileNameCheck::Empty);
    EXPECT_EQ(CheckProfileName(u"(前回終了時の値)"), CProfileNameCheck::Reserved);
    // The opening parenthesis alone reserves a name, with or without a closing one, and only as
    // the first code unit: a space before it is enough to make the name acceptable.
    EXPECT_EQ(CheckProfileName(u"(x"), CProfileNameCheck::Reserved);
    EXPECT_EQ(CheckProfileName(u" (x"), CProfileNameCheck::Ok) << "names are not trimmed";
    EXPECT_EQ(CheckProfileName(u" "), CProfileNameCheck::Ok);
    EXPECT_EQ(CheckProfileName(u"x("), CProfileNameCheck::Ok);
}

// GoogleTest builds a new fixture for each test, so no test sees another's values. The store is
// declared after the folder because it takes its path from it, and is therefore destroyed before
// it.
class ProfileStoreTest : public ::testing::Test {
protected:
    test::CTempFolder temp{"vitrelle-profiles"};
    CSettingsStore store{temp / "store"};
};

std::vector<std::uint8_t> Archived(const CVLParams& p)
{
    std::vector<std::uint8_t> bytes;
    WriteParams(p, bytes);
    return bytes;
}

TEST_F(ProfileStoreTest, EnumerationListsOnlyCanonicalBinaryValuesAndLeavesTheRestStored)
{
    const auto record = Archived(CVLParams());
    store.WriteBinary(kProfilesSection, u"a%20b", record);
    store.WriteBinary(kProfilesSection, u"x%2fy", record);
    // Decoded, this would give the same name as a%20b above and list one profile twice.
    store.WriteBinary(kProfilesSection, u"a b", record);
    store.WriteString(kProfilesSection, u"text", std::u16string_view(u"not binary"));
    store.WriteInt(kProfilesSection, u"number", 1);
    store.WriteBinary(kProfilesSection, u"縦書き", record);
    store.WriteBinary(u"Settings", u"elsewhere", record);

    // The old entry must vanish: enumeration replaces the contents of the vector instead of
    // appending.
    std::vector<std::u16string> names = {u"stale entry"};
    EnumProfileNames(store, names);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a b", u"縦書き"}));
    // Six of the seven writes went to this section: two are listed, two have non-canonical names
    // and two are not binary.
    EXPECT_EQ(store.EnumValues(kProfilesSection).size(), 6u) << "filtered values stay stored";
}

TEST_F(ProfileStoreTest, SavedProfilesLoadBackFieldForField)
{
    CVLParams saved;
    // The object loaded into starts with defaults, so a field saved with its default could get
    // lost unnoticed.
    test::ChangeEveryField(saved);
    ASSERT_TRUE(SaveProfile(store, saved, u"a b/c"));
    EXPECT_TRUE(store.GetBinary(kProfilesSection, u"a%20b%2Fc")) << "stored under the escaped name";
    EXPECT_TRUE(ProfileExists(store, u"a b/c"));

    CVLParams loaded;
    ASSERT_TRUE(LoadProfile(store, loaded, u"a b/c"));
    test::ExpectSameFields(loaded, saved);

    ASSERT_TRUE(DeleteProfile(store, u"a b/c"));
    EXPECT_FALSE(ProfileExists(store, u"a b/c"));
}

TEST_F(ProfileStoreTest, FailedReadsLeaveTheTargetUnchanged)
{
    auto bad = Archived(CVLParams());
    bad[0] = 0x45;  // wrong record marker
    store.WriteBinary(kProfilesSection, u"garbage", bad);
    // The temporary vector lives until the end of this full expression, so the span stays valid
    // during the write. Taking the first 100 bytes requires a record at least that long.
    store.WriteBinary(kProfilesSection, u"truncated", std::span<const std::uint8_t>(Archived(CVLParams())).first(100));
    store.WriteString(kProfilesSection, u"text", std::u16string_view(u"not binary"));

    for (const char16_t* name : {u"garbage", u"truncated", u"text", u"missing"}) {
        CVLParams target;
        test::ChangeEveryField(target);
        CVLParams before;
        // Filled by the same helper as the target, so the comparison relies on it giving the same
        // values on each call.
        test::ChangeEveryField(before);
        EXPECT_FALSE(LoadProfile(store, target, name)) << std::u16string(name).size();
        test::ExpectSameFields(target, before);
    }
    // A value that is not a record still counts as existing: load and delete apply to it.
    EXPECT_TRUE(ProfileExists(store, u"text"));
}

TEST_F(ProfileStoreTest, LastExitValuesRoundTripAndReadNothingBeforeTheFirstExit)
{
    CVLParams target;
    test::ChangeEveryField(target);
    std::u16string name = u"left over";
    // The two outputs differ on failure: the parameters keep their values while the name is
    // cleared.
    EXPECT_FALSE(ReadLastExitValues(store, target, name));
    EXPECT_EQ(name, u"") << "no stored name reads as empty";
    CVLParams unchanged;
    test::ChangeEveryField(unchanged);
    test::ExpectSameFields(target, unchanged);

    CVLParams last;
    last.fontSize = 48;
    last.SetStyle(CVLParams::kShadow2);
    ASSERT_TRUE(SaveLastExitValues(store, last, u" typed, not escaped "));
    // Here the name is the content of a string value, not a value name, so it is stored as typed,
    // with its spaces and comma.
    EXPECT_EQ(store.GetString(u"Settings", u"DefaultProfileName"), u" typed, not escaped ");
    ASSERT_TRUE(ReadLastExitValues(store, target, name));
    test::ExpectSameFields(target, last);
    EXPECT_EQ(name, u" typed, not escaped ");
}

}  // namespace

// Settings that came after the classic record live in a value of their own, so the classic record
// is stored byte for byte as before and readers that know only it keep every classic setting.
TEST_F(ProfileStoreTest, ExtraSettingsAreStoredBesideTheRecordOnlyWhileTheyDifferFromTheDefaults)
{
    constexpr std::u16string_view kExtrasSection = kProfileExtras.Section();
    CVLParams saved;
    test::ChangeEveryField(saved);
    // Taken before the letter spacing changes, so the equality below shows that the extras add
    // nothing to the record.
    const auto classic = Archived(saved);
    saved.extra.letterSpacing = 300;
    ASSERT_TRUE(SaveProfile(store, saved, u"a b"));
    EXPECT_EQ(store.GetBinary(kProfilesSection, u"a%20b"), classic) << "the classic record is as before";
    EXPECT_TRUE(store.GetBinary(kExtrasSection, u"a%20b"));
    CVLParams loaded;
    ASSERT_TRUE(LoadProfile(store, loaded, u"a b"));
    test::ExpectSameFields(loaded, saved);

    // Saving over it without extras leaves no stale extras behind.
    saved.extra = CVLExtraParams();
    ASSERT_TRUE(SaveProfile(store, saved, u"a b"));
    EXPECT_FALSE(store.GetBinary(kExtrasSection, u"a%20b"));
    // Set to a value other than the default, so that a load which merely skipped missing extras
    // would leave 5 here instead of 0.
    loaded.extra.letterSpacing = 5;
    ASSERT_TRUE(LoadProfile(store, loaded, u"a b"));
    EXPECT_EQ(loaded.extra.letterSpacing, 0);

    saved.extra.letterSpacing = -40;
    ASSERT_TRUE(SaveProfile(store, saved, u"a b"));
    ASSERT_TRUE(DeleteProfile(store, u"a b"));
    EXPECT_FALSE(store.GetBinary(kProfilesSection, u"a%20b"));
    EXPECT_FALSE(store.GetBinary(kExtrasSection, u"a%20b")) << "deleted with its profile";
    EXPECT_TRUE(store.EnumValues(kExtrasSection).empty());
}

TEST_F(ProfileStoreTest, UnreadableExtrasLeaveTheirDefaultsAndTheRecordStillLoads)
{
    CVLParams saved;
    saved.fontSize = 17;
    ASSERT_TRUE(SaveProfile(store, saved, u"p"));
    // Unlike a bad record, which makes the load fail, unreadable extras only fall back to
    // defaults: the font size still arrives as 17 and the letter spacing goes from 9 to 0.
    const std::uint8_t garbage[] = {0x58, 0x01, 0x00, 0x01, 0x00, 0x04};
    store.WriteBinary(kProfileExtras.Section(), u"p", garbage);
    CVLParams loaded;
    loaded.extra.letterSpacing = 9;
    ASSERT_TRUE(LoadProfile(store, loaded, u"p"));
    EXPECT_EQ(loaded.fontSize, 17);
    EXPECT_EQ(loaded.extra.letterSpacing, 0);
}

TEST_F(ProfileStoreTest, LastExitValuesAndImportsCarryTheExtras)
{
    CVLParams last;
    last.extra.letterSpacing = 120;
    ASSERT_TRUE(SaveLastExitValues(store, last, u"n"));
    CVLParams target;
    std::u16string name;
    ASSERT_TRUE(ReadLastExitValues(store, target, name));
    EXPECT_EQ(target.extra.letterSpacing, 120);

    CVLParams plain;
    CVLParams spaced;
    spaced.extra.letterSpacing = -300;
    SaveProfile(store, spaced, u"was spaced");
    // Import records carry names already escaped, so the first one replaces the profile saved just
    // above. They point to their parameters, which must outlive the import call.
    const CProfileRecord records[] = {{u"was%20spaced", &plain}, {u"new", &spaced}};
    ASSERT_TRUE(ImportProfileRecords(store, records));
    CVLParams loaded;
    ASSERT_TRUE(LoadProfile(store, loaded, u"was spaced"));
    EXPECT_EQ(loaded.extra.letterSpacing, 0) << "an imported record without extras drops the old ones";
    ASSERT_TRUE(LoadProfile(store, loaded, u"new"));
    EXPECT_EQ(loaded.extra.letterSpacing, -300);
}
