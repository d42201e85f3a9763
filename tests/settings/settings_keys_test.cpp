// SPDX-License-Identifier: MIT
#include "settings_keys.h"
#include "settings_store.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using namespace vitrelle;

namespace {

using Bytes = std::vector<std::uint8_t>;
// A value of any of the three types, as a typed read gives it.
using Value = std::variant<std::int32_t, std::u16string, std::optional<Bytes>>;

// Unpacks a Value into the type that Set takes for this kind of key. The branches return different
// types, so they need if constexpr: a plain if would give the auto return conflicting types. A
// Value holding another alternative throws, and so does an empty optional, so only values that are
// present can be written.
template <typename Key>
auto Payload(const Value& v)
{
    if constexpr (std::is_same_v<Key, CIntKey>)
        return std::get<std::int32_t>(v);
    else if constexpr (std::is_same_v<Key, CStringKey>)
        return std::get<std::u16string>(v);
    else
        return std::get<std::optional<Bytes>>(v).value();
}

// The typed accessors exactly as the callers use them: a key of the table, or a family and a part.
template <const auto& Key>
Value ReadKey(const CSettingsStore& s)
{
    // The type Get returns picks the alternative of the variant, so a key that changed its type
    // would no longer compare equal to its case. With the key as a template argument, every
    // instantiation has the same signature and fits the plain function pointer in KeyCase.
    return Value(Get(s, Key));
}

template <const auto& Key>
CStoreResult WriteKey(CSettingsStore& s, const Value& v)
{
    // decltype(Key) is a const reference here. Unless it is stripped, neither is_same test in
    // Payload matches and even an integer key would end in the bytes branch.
    return Set(s, Key, Payload<std::remove_cvref_t<decltype(Key)>>(v));
}

template <const auto& Family, const std::u16string_view& Part>
Value ReadMember(const CSettingsStore& s)
{
    return Value(Get(s, Family, Part));
}

template <const auto& Family, const std::u16string_view& Part>
CStoreResult WriteMember(CSettingsStore& s, const Value& v)
{
    // A family has no value type of its own to ask for; the type of its base key decides which
    // payload is taken out.
    return Set(s, Family, Part, Payload<decltype(Family.base)>(v));
}

// These are named constants at namespace scope because ReadMember and WriteMember take the part by
// reference as a template argument, which needs an object with static storage; a literal cannot be
// passed there directly.
constexpr std::u16string_view kThird = u"3";
constexpr std::u16string_view kTitle = u"文字の色";
constexpr std::u16string_view kEscapedProfile = u"a%20b";

// Every value of the key table with the section, name and type that the stores users have
// already hold, written out here letter by letter: a key that changed its name, section, type or
// default would lose what those stores keep.
struct KeyCase {
    const char* label;
    std::u16string_view section;
    std::u16string_view name;
    CSettingsValueType type;
    // Must hold the alternative that matches the type column, since variants of different
    // alternatives never compare equal: 0 or -1 for an integer, u"" for a string, kNoBytes for
    // binary.
    Value missing;  // what reading gives when there is no value
    Value (*read)(const CSettingsStore&);
    CStoreResult (*write)(CSettingsStore&, const Value&);
};

constexpr auto Int = CSettingsValueType::Integer;
constexpr auto Text = CSettingsValueType::String;
constexpr auto Raw = CSettingsValueType::Binary;
// An empty optional, which is not the same as a present value of zero bytes. It has to stay above
// kKeys, which copies it while being initialised.
const Value kNoBytes = std::optional<Bytes>();

// The literal columns and the key in the last two columns must be independent statements of the
// same name; deriving one from the other would leave nothing to check. For a family the literal is
// the joined name: part "3" of kRecentFile is stored as "File3". A row's position is also its
// index for Sample.
const KeyCase kKeys[] = {
    {"window initialized", u"Frame", u"Initialized", Int, 0, ReadKey<kWindowInitialized>, WriteKey<kWindowInitialized>},
    {"window left", u"Frame", u"Left", Int, -1, ReadKey<kWindowLeft>, WriteKey<kWindowLeft>},
    {"window top", u"Frame", u"Top", Int, -1, ReadKey<kWindowTop>, WriteKey<kWindowTop>},
    {"window right", u"Frame", u"Right", Int, -1, ReadKey<kWindowRight>, WriteKey<kWindowRight>},
    {"window bottom", u"Frame", u"Bottom", Int, -1, ReadKey<kWindowBottom>, WriteKey<kWindowBottom>},
    {"window iconic", u"Frame", u"Iconic", Int, -1, ReadKey<kWindowIconic>, WriteKey<kWindowIconic>},
    {"window maximized", u"Frame", u"Maximized", Int, -1, ReadKey<kWindowMaximized>, WriteKey<kWindowMaximized>},
    {"recent file 3", u"Recent File List", u"File3", Text, u"", ReadMember<kRecentFile, kThird>,
     WriteMember<kRecentFile, kThird>},
    {"colour dialog shown", u"XColorDialog", u"文字の色Init", Int, 0, ReadMember<kColourDialogInit, kTitle>,
     WriteMember<kColourDialogInit, kTitle>},
    {"colour dialog x", u"XColorDialog", u"文字の色X", Int, 0, ReadMember<kColourDialogX, kTitle>,
     WriteMember<kColourDialogX, kTitle>},
    {"colour dialog y", u"XColorDialog", u"文字の色Y", Int, 0, ReadMember<kColourDialogY, kTitle>,
     WriteMember<kColourDialogY, kTitle>},
    {"installed", u"Settings", u"Installed", Int, 0, ReadKey<kInstalled>, WriteKey<kInstalled>},
    {"last exit record", u"Settings", u"DefaultProfileSettings", Raw, kNoBytes, ReadKey<kLastExitParams>,
     WriteKey<kLastExitParams>},
    {"last exit profile name", u"Settings", u"DefaultProfileName", Text, u"", ReadKey<kLastExitProfileName>,
     WriteKey<kLastExitProfileName>},
    {"profile", u"Profiles", u"a%20b", Raw, kNoBytes, ReadMember<kProfile, kEscapedProfile>,
     WriteMember<kProfile, kEscapedProfile>},
};

// A value of the case's type that no other case gets, so that two keys sharing one stored value
// show.
Value Sample(std::size_t index, CSettingsValueType type)
{
    switch (type) {
        case CSettingsValueType::Integer:
            // Starting at 1000 keeps clear of the defaults 0 and -1, so a read that fell back to
            // its default cannot pass: "window top" at index 2 gets 1002.
            return std::int32_t(1000 + index);
        case CSettingsValueType::String:
            // One letter per index: "recent file 3" at index 7 gets "value H", and "last exit
            // profile name" at index 13 gets "value N".
            return u"value " + std::u16string(1, char16_t(u'A' + index));
        default:
            // The index is the middle byte, so "profile" at index 14 gets 44 0E 00. The closing
            // zero shows up a store that would cut bytes short as if they were text. The index
            // fits one byte only below 256 rows.
            return std::optional<Bytes>(Bytes{0x44, std::uint8_t(index), 0x00});
    }
}

// What an older program wrote: the store's own calls with the literal names.
CStoreResult WriteRaw(CSettingsStore& store, const KeyCase& c, const Value& v)
{
    // Goes by the type column and never touches the typed keys, so it stays a check on them. The
    // dereference in the last branch needs a present value, which Sample always gives for binary.
    switch (c.type) {
        case CSettingsValueType::Integer:
            return store.WriteInt(c.section, c.name, std::get<std::int32_t>(v));
        case CSettingsValueType::String:
            return store.WriteString(c.section, c.name, std::u16string_view(std::get<std::u16string>(v)));
        default:
            return store.WriteBinary(c.section, c.name, *std::get<std::optional<Bytes>>(v));
    }
}

Value ReadRaw(const CSettingsStore& store, const KeyCase& c)
{
    switch (c.type) {
        case CSettingsValueType::Integer:
            // The fallbacks here and for strings are values that Sample never produces, so a
            // missing value shows as a mismatch; binary needs none, as it comes back as an empty
            // optional.
            return store.GetInt(c.section, c.name, -12345);
        case CSettingsValueType::String:
            return store.GetString(c.section, c.name, u"(missing)");
        default:
            return store.GetBinary(c.section, c.name);
    }
}

class SettingsKeysTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with a store of its own; the
    // count of values below relies on that.
    vitrelle::test::CTempFolder temp{"vitrelle-keys"};
    std::filesystem::path Folder() const { return temp / "Quillmere" / u8"ヴィトレル(x64)"; }
};

// Literal names in, typed keys out. The next test goes the other way, so a key that had drifted
// from its literal name cannot pass by agreeing with itself.
TEST_F(SettingsKeysTest, KeysReadTheValuesAStoreWrittenUnderTheLiteralNamesHolds)
{
    {
        // The inner scope closes this store before the second one opens the folder, so what is
        // compared has been through the file and not just through one object.
        CSettingsStore older(Folder());
        ASSERT_TRUE(older.IsOpen()) << older.OpenError();
        for (std::size_t i = 0; i < std::size(kKeys); ++i)
            ASSERT_TRUE(WriteRaw(older, kKeys[i], Sample(i, kKeys[i].type))) << kKeys[i].label;
    }
    const CSettingsStore store(Folder());
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        SCOPED_TRACE(kKeys[i].label);
        EXPECT_EQ(kKeys[i].read(store), Sample(i, kKeys[i].type));
    }
}

TEST_F(SettingsKeysTest, KeysWriteUnderTheLiteralNamesWithTheirTypes)
{
    {
        CSettingsStore store(Folder());
        for (std::size_t i = 0; i < std::size(kKeys); ++i)
            ASSERT_TRUE(kKeys[i].write(store, Sample(i, kKeys[i].type))) << kKeys[i].label;
    }
    const CSettingsStore store(Folder());
    // Two keys sharing a section and name would overwrite each other and leave 14 values for the
    // 15 rows. The sections listed here have to cover every section in the table, or the sum falls
    // short.
    std::size_t values = 0;
    for (std::u16string_view section : {u"Frame", u"Recent File List", u"XColorDialog", u"Settings", u"Profiles"})
        values += store.EnumValues(section).size();
    EXPECT_EQ(values, std::size(kKeys)) << "every key writes a value of its own";
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        SCOPED_TRACE(kKeys[i].label);
        // Checks the stored type by itself, apart from the value that the next line reads back.
        EXPECT_EQ(store.TypeOf(kKeys[i].section, kKeys[i].name), kKeys[i].type);
        EXPECT_EQ(ReadRaw(store, kKeys[i]), Sample(i, kKeys[i].type));
    }
}

TEST_F(SettingsKeysTest, MissingValuesReadAsTheKeysDefaults)
{
    CSettingsStore store(Folder());
    // A value of another type under the same name counts as missing.
    ASSERT_TRUE(store.WriteString(u"Frame", u"Left", std::u16string_view(u"not a number")));
    // With the string under Left above, each kind of key now meets a value of the wrong type: Left
    // must still read as -1, the profile name as empty, and the profile as no bytes. The other 12
    // rows have nothing stored at all.
    ASSERT_TRUE(store.WriteInt(u"Settings", u"DefaultProfileName", 5));
    ASSERT_TRUE(store.WriteInt(u"Profiles", u"a%20b", 5));
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.read(store), c.missing);
    }
}

TEST_F(SettingsKeysTest, FamilyValuesAreFoundAndDeletedByTheirPart)
{
    CSettingsStore store(Folder());
    ASSERT_TRUE(store.WriteBinary(u"Profiles", u"a%20b", Bytes{1}));
    // A neighbour in the same section, there to show that deleting one part leaves the others
    // alone.
    ASSERT_TRUE(store.WriteBinary(u"Profiles", u"other", Bytes{2}));
    EXPECT_TRUE(Exists(store, kProfile, u"a%20b"));
    // Parts are matched as they stand, with no decoding: "a%20b" is stored, and its unescaped form
    // is a different name.
    EXPECT_FALSE(Exists(store, kProfile, u"a b"));
    EXPECT_TRUE(Delete(store, kProfile, u"a%20b"));
    // Asked through the store's own call, so the deletion is confirmed under the literal name and
    // not only by the family that made it.
    EXPECT_FALSE(store.Exists(u"Profiles", u"a%20b"));
    EXPECT_TRUE(store.Exists(u"Profiles", u"other"));
    EXPECT_TRUE(Delete(store, kProfile, u"never there")) << "deleting what is not there succeeds";

    // The same calls again for a single key, which takes no part.
    ASSERT_TRUE(store.WriteInt(u"Frame", u"Left", 3));
    EXPECT_TRUE(Exists(store, kWindowLeft));
    EXPECT_TRUE(Delete(store, kWindowLeft));
    EXPECT_FALSE(store.Exists(u"Frame", u"Left"));
}

TEST(SettingsKeyFamilyTest, NamesArePrefixPartSuffix)
{
    struct Case {
        std::u16string_view part;
        std::u16string recent, colourX;
    };
    // The recent file family only adds a prefix and the colour family only a suffix, so each side
    // is seen alone. An empty part is not refused: it leaves the bare "File" and "X".
    const Case cases[] = {{u"1", u"File1", u"1X"},
                          {u"10", u"File10", u"10X"},
                          {u"", u"File", u"X"},
                          {u"文字の色", u"File文字の色", u"文字の色X"}};
    for (const Case& c : cases) {
        EXPECT_EQ(kRecentFile.Name(c.part), c.recent);
        EXPECT_EQ(kColourDialogX.Name(c.part), c.colourX);
        // Declared before the key and so outlives it; keep that order, since the key is made with
        // this string and its name is read afterwards.
        std::u16string name;
        const CIntKey key = KeyOf(kColourDialogX, c.part, name);
        EXPECT_EQ(key.section, u"XColorDialog");
        EXPECT_EQ(key.name, c.colourX);
        // The default has to come along from the family's base key, not just the section and name.
        EXPECT_EQ(key.def, 0);
    }
}

}  // namespace
