// SPDX-License-Identifier: MIT
#include "settings_store.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace vitrelle;
namespace fs = std::filesystem;

namespace {

// Checks the settings store against real files: what it keeps, what it refuses and how it
// recovers. GoogleTest builds a new fixture, and so a new temporary folder, for each fixture test,
// which then opens CSettingsStore on the path from Folder(). Persistence is shown by letting one
// store go out of scope and opening a second on the same folder. The damage tests write raw bytes
// into the store's file before opening it, and the concurrency test forks two writers. The
// default-folder test needs no fixture, but it changes the environment of the whole process and
// must put it back.
class SettingsStoreTest : public ::testing::Test {
protected:
    test::CTempFolder temp{"vitrelle-settings"};
    // Nothing creates these two levels here, so a test that opens a store straight away also shows
    // that the store makes its own folders. The last name covers non-ASCII paths.
    fs::path Folder() const { return temp / "Quillmere" / u8"ヴィトレル(x64)"; }
};

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string, so a
// comparison with non-empty contents then fails.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(SettingsStoreTest, ValuesOfEachTypeRoundTripAndSurviveReopening)
{
    // The zero byte would cut the value short if it were handled as a C string, and 0xFF can never
    // occur in UTF-8 text.
    const std::vector<std::uint8_t> bytes = {0x44, 0x00, 0xFF, 0x9F};
    // The hex escape ends at the z because z is not a hex digit; a letter from a to f there would
    // become part of the escape.
    const std::u16string lone = u"a\xD800z";  // a lone surrogate must come back as it went in
    {
        // This scope ends before the second store opens, so the values checked below have to come
        // from the disk and not from this object.
        CSettingsStore store(Folder());
        ASSERT_TRUE(store.IsOpen()) << store.OpenError();
        EXPECT_TRUE(store.WriteInt(u"Frame", u"Left", -1234));
        EXPECT_TRUE(store.WriteString(u"Settings", u"DefaultProfileName", std::u16string_view(u"日本語 name")));
        EXPECT_TRUE(store.WriteString(u"Settings", lone, std::u16string_view(lone)));
        EXPECT_TRUE(store.WriteBinary(u"Profiles", u"a%20b", bytes));
        EXPECT_TRUE(store.WriteBinary(u"Profiles", u"empty", {}));
    }
    CSettingsStore store(Folder());
    EXPECT_EQ(store.GetInt(u"Frame", u"Left", 0), -1234);
    EXPECT_EQ(store.GetString(u"Settings", u"DefaultProfileName"), u"日本語 name");
    EXPECT_EQ(store.GetString(u"Settings", lone), lone);
    EXPECT_EQ(store.GetBinary(u"Profiles", u"a%20b"), bytes);
    // An empty binary value is present with no bytes, unlike a missing one, which gives no value
    // at all. This has to be an ASSERT because the next check dereferences the result.
    ASSERT_TRUE(store.GetBinary(u"Profiles", u"empty"));
    EXPECT_TRUE(store.GetBinary(u"Profiles", u"empty")->empty());
    // The mask drops the set-id and sticky bits, leaving the nine permission bits, which must be
    // exactly 0700.
    EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SettingsStoreTest, MissingValuesAndValuesOfAnotherTypeReadAsTheDefault)
{
    CSettingsStore store(Folder());
    EXPECT_EQ(store.GetInt(u"Frame", u"Top", -1), -1);
    EXPECT_EQ(store.GetString(u"Settings", u"Nope", u"fallback"), u"fallback");
    EXPECT_FALSE(store.GetBinary(u"Profiles", u"nope"));

    ASSERT_TRUE(store.WriteString(u"Profiles", u"text", std::u16string_view(u"not a record")));
    EXPECT_FALSE(store.GetBinary(u"Profiles", u"text"));
    // The text is not converted: 7 is the caller's own default. A reader that must tell a wrong
    // type from a missing value needs Exists or TypeOf.
    EXPECT_EQ(store.GetInt(u"Profiles", u"text", 7), 7);
    // Existence does not care about the type.
    EXPECT_TRUE(store.Exists(u"Profiles", u"text"));
    EXPECT_EQ(store.TypeOf(u"Profiles", u"text"), CSettingsValueType::String);
    // Names are exact: another case or another section is another value.
    EXPECT_FALSE(store.Exists(u"Profiles", u"Text"));
    EXPECT_FALSE(store.Exists(u"profiles", u"text"));
}

TEST_F(SettingsStoreTest, AWriteReplacesTheOldTypeAndANullStringDeletes)
{
    CSettingsStore store(Folder());
    ASSERT_TRUE(store.WriteString(u"Profiles", u"p", std::u16string_view(u"text")));
    ASSERT_TRUE(store.WriteBinary(u"Profiles", u"p", std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(store.TypeOf(u"Profiles", u"p"), CSettingsValueType::Binary);

    EXPECT_TRUE(store.WriteString(u"Profiles", u"p", nullptr));
    EXPECT_FALSE(store.Exists(u"Profiles", u"p"));
    // Deleting a name that does not exist counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(store.DeleteValue(u"Profiles", u"never there"));
}

TEST_F(SettingsStoreTest, EnumerationKeepsCreationOrderAndTypesAndClearTouchesOneSection)
{
    CSettingsStore store(Folder());
    // The names are created out of alphabetical order, so a listing sorted by name would fail the
    // checks below.
    store.WriteBinary(u"Profiles", u"zeta", std::vector<std::uint8_t>{1});
    store.WriteString(u"Profiles", u"alpha", std::u16string_view(u"x"));
    store.WriteInt(u"Profiles", u"mid", 3);
    // A value in a second section must stay out of the listing, which expects 3 entries and not 4,
    // and must survive the clearing of the first.
    store.WriteInt(u"Frame", u"Left", 1);
    // Replacing a value keeps its place.
    store.WriteBinary(u"Profiles", u"zeta", std::vector<std::uint8_t>{2});

    const auto values = store.EnumValues(u"Profiles");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, u"zeta");
    EXPECT_EQ(values[0].type, CSettingsValueType::Binary);
    EXPECT_EQ(values[1].name, u"alpha");
    EXPECT_EQ(values[1].type, CSettingsValueType::String);
    EXPECT_EQ(values[2].name, u"mid");
    EXPECT_EQ(values[2].type, CSettingsValueType::Integer);

    EXPECT_TRUE(store.ClearSection(u"Profiles"));
    EXPECT_TRUE(store.EnumValues(u"Profiles").empty());
    EXPECT_EQ(store.GetInt(u"Frame", u"Left", 0), 1);
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeMadeFailsEveryWrite)
{
    // A regular file where the folder should be: the store cannot exist there.
    std::ofstream(temp / "Quillmere") << "in the way";
    CSettingsStore store(Folder());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.OpenError().empty());
    EXPECT_FALSE(store.WriteInt(u"Frame", u"Left", 1));
    EXPECT_FALSE(store.WriteString(u"Settings", u"x", std::u16string_view(u"y")));
    EXPECT_FALSE(store.WriteBinary(u"Profiles", u"x", std::vector<std::uint8_t>{1}));
    // Reading from a store that did not open gives the caller's default, just as for a missing
    // value.
    EXPECT_EQ(store.GetInt(u"Frame", u"Left", 42), 42);
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsideAndAFreshStoreStarted)
{
    const std::string garbage(8192, '\x5A');
    // The folder must exist first, since a file stream creates no folders. The temporary stream
    // closes at the end of its statement, so the whole file is written before the store opens it.
    fs::create_directories(Folder());
    std::ofstream(Folder() / CSettingsStore::kFileName, std::ios::binary) << garbage;

    CSettingsStore store(Folder());
    ASSERT_TRUE(store.IsOpen()) << store.OpenError();
    ASSERT_TRUE(store.DamagedFileKeptAs());
    EXPECT_EQ(store.DamagedFileKeptAs()->parent_path(), Folder());
    EXPECT_EQ(ReadFile(*store.DamagedFileKeptAs()), garbage) << "the damaged file is kept byte for byte";
    EXPECT_TRUE(store.WriteInt(u"Frame", u"Left", 5));
    EXPECT_EQ(store.GetInt(u"Frame", u"Left", 0), 5);

    // A sound store is not reported on the next start.
    CSettingsStore again(Folder());
    // The first store is still open here, so this also shows two stores sharing one file, the
    // second reading the 5 written through the first.
    EXPECT_FALSE(again.DamagedFileKeptAs());
    EXPECT_EQ(again.GetInt(u"Frame", u"Left", 0), 5);
}

TEST_F(SettingsStoreTest, ACorruptedDatabaseIsKeptAsideToo)
{
    {
        CSettingsStore store(Folder());
        for (int i = 0; i < 200; ++i) {
            // The last code unit differs for each i, so all 200 names are distinct: i = 0 gives
            // pA0 and i = 27 gives pBK. At 300 bytes each the values come to 60000 bytes, far more
            // than the junk written below.
            const std::u16string name = {u'p', char16_t(u'A' + i % 26), char16_t(u'0' + i)};
            store.WriteBinary(u"Profiles", name, std::vector<std::uint8_t>(300, std::uint8_t(i)));
        }
    }
    // Scribble over the pages behind the header: still a database by its header, but broken.
    {
        // Opening for both reading and writing keeps the existing contents; opening for output
        // alone would empty the file.
        std::fstream f(Folder() / CSettingsStore::kFileName, std::ios::in | std::ios::out | std::ios::binary);
        // The junk covers bytes 4112 to 24111, leaving SQLite's 100-byte header at the start of
        // the file intact.
        f.seekp(4096 + 16);
        const std::string junk(20000, '\xEE');
        f.write(junk.data(), junk.size());
    }
    CSettingsStore store(Folder());
    ASSERT_TRUE(store.IsOpen()) << store.OpenError();
    EXPECT_TRUE(store.DamagedFileKeptAs());
    // The replacement store starts empty: none of the 200 values is carried over from the damaged
    // file.
    EXPECT_TRUE(store.EnumValues(u"Profiles").empty());
}

TEST_F(SettingsStoreTest, DeletingTheRootRemovesQuillmereOnlyWhenNothingElseIsLeft)
{
    for (bool sibling : {false, true}) {
        SCOPED_TRACE(sibling ? "with a sibling folder" : "alone");
        const fs::path other = temp / "Quillmere" / "OtherProgram";
        if (sibling) {
            fs::create_directories(other);
            std::ofstream(other / "keep.txt") << "mine";
        }
        CSettingsStore store(Folder());
        store.WriteInt(u"Settings", u"Installed", 0);
        store.WriteInt(u"Frame", u"Left", 10);
        // The store is still open when its folder is deleted, and the object outlives the folder,
        // which is why a write is tried again at the end of the round.
        EXPECT_TRUE(store.DeleteRoot());
        EXPECT_FALSE(fs::exists(Folder()));
        // Alone, the parent folder must go too (false); with the sibling it must stay (true).
        EXPECT_EQ(fs::exists(temp / "Quillmere"), sibling);
        if (sibling) {
            EXPECT_EQ(ReadFile(other / "keep.txt"), "mine");
            // The sibling has kept the parent folder in place, so it is cleared here to keep the
            // rounds independent of their order.
            fs::remove_all(temp / "Quillmere");
        }
        EXPECT_FALSE(store.WriteInt(u"Frame", u"Left", 1)) << "the deleted store accepts no writes";
    }
}

TEST(SettingsStoreFolder, FollowsXdgConfigHomeAndFallsBackToDotConfig)
{
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // A copy is needed because setenv may invalidate the pointer that getenv returned; later the
    // pointer serves just as a null check.
    const std::string keep = savedXdg ? savedXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(CSettingsStore::DefaultFolder(), fs::path("/tmp/cfg/Quillmere") / u8"ヴィトレル(x64)");
    // The XDG specification requires an absolute path here, so a relative one is treated as if the
    // variable were not set.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(CSettingsStore::DefaultFolder(),
              fs::path(std::getenv("HOME")) / ".config" / "Quillmere" / u8"ヴィトレル(x64)");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CSettingsStore::DefaultFolder(),
              fs::path(std::getenv("HOME")) / ".config" / "Quillmere" / u8"ヴィトレル(x64)");
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (savedXdg)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

// Two programs writing at the same moment: each holds the write lock in turn, and neither a
// write nor a value is lost.
TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kWrites = 300;
    {
        // Creating the store beforehand means the children do not race to create it. It is closed
        // again before the fork because an SQLite connection must not be carried into a child
        // process.
        CSettingsStore create(Folder());
    }
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A failed expectation in the child would not reach the parent's test result, so
            // failures are counted and reported through the exit status.
            int failures = 0;
            {
                CSettingsStore store(Folder());
                const std::u16string prefix = writer == 0 ? u"a" : u"b";
                for (int i = 0; i < kWrites; ++i) {
                    std::u16string name = prefix;
                    for (char c : std::to_string(i))
                        name.push_back(char16_t(c));
                    if (!store.WriteInt(u"Profiles", name, i))
                        ++failures;
                    // Read-modify-write of one shared value as well, through short transactions.
                    store.WriteInt(u"Shared", prefix, store.GetInt(u"Shared", prefix, 0) + 1);
                }
            }
            // _exit skips destructors, so the child neither runs the fixture's cleanup nor goes on
            // with the test. For the same reason the store sits in an inner scope, which closes it
            // first.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Both children must have finished before the totals are read. A child killed by a signal
    // fails the WIFEXITED check.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed in a child";
    }
    CSettingsStore store(Folder());
    EXPECT_EQ(store.EnumValues(u"Profiles").size(), 2u * kWrites);
    // Each child increments just the counter named by its own prefix, so 300 rounds starting from
    // 0 must end at exactly 300.
    EXPECT_EQ(store.GetInt(u"Shared", u"a", 0), kWrites);
    EXPECT_EQ(store.GetInt(u"Shared", u"b", 0), kWrites);
    // Waiting for another writer's lock must not be mistaken for a damaged file.
    EXPECT_FALSE(store.DamagedFileKeptAs());
}

// Names as long as the registry allows are kept; one code unit more, in a section or a value
// name, is refused by every kind of write and leaves nothing behind.
TEST_F(SettingsStoreTest, NamesLongerThanTheRegistryAllowsAreRefused)
{
    CSettingsStore store(Folder());
    const std::u16string longest(CSettingsStore::kMaxNameUnits, u'n');
    const std::u16string tooLong(CSettingsStore::kMaxNameUnits + 1, u'n');
    const std::uint8_t bytes[] = {1, 2, 3};
    // The members are references, so the strings they name must outlive the table.
    struct Case {
        const std::u16string& section;
        const std::u16string& name;
        bool kept;
    };
    const std::u16string shortName = u"s";
    const Case cases[] = {{shortName, longest, true},
                          {longest, shortName, true},
                          {shortName, tooLong, false},
                          {tooLong, shortName, false}};
    // A refusal says why, with the length of the longer name.
    const std::string why = "the name is too long for the settings store (16384 code units; at most 16383)";
    for (const Case& c : cases) {
        // All three writes run before the first check, each going to the same section and name.
        for (const CStoreResult& result :
             {store.WriteInt(c.section, c.name, 7), store.WriteString(c.section, c.name, std::u16string_view(u"text")),
              store.WriteBinary(c.section, c.name, bytes)}) {
            EXPECT_EQ(result.Ok(), c.kept);
            EXPECT_EQ(DescribeStoreFailure(result), c.kept ? "" : why);
        }
        // One call after the three writes covers them all: a refused name must not exist,
        // whichever kind of write was tried.
        EXPECT_EQ(store.Exists(c.section, c.name), c.kept) << c.section.size() << " / " << c.name.size();
    }
}
