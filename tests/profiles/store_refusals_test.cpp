// SPDX-License-Identifier: MIT
// vitrelle-render facing a settings store that is not its own to use: another user's folder or
// file, a folder that is a link, a database of something else, another program's lock. Each is
// refused with a message that says why, and nothing in the store changes.
#include "profile_store.h"
#include "settings_store.h"
#include "support/store_child.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <functional>
#include <string>

using namespace vitrelle;
namespace fs = std::filesystem;

namespace {

// The paths are public: the table's cases arrange the store through them.
class StoreRefusalTest : public ::testing::Test {
public:
    // The test snapshots this whole folder, not just the store, so a change to something a case
    // has moved beside "config" shows up too.
    test::CTempFolder temp{"vitrelle-refusals"};
    fs::path Config() const { return temp / "config"; }
    fs::path Company() const { return Config() / "Quillmere"; }
    fs::path Folder() const { return Company() / u8"ヴィトレル(x64)"; }
    fs::path File() const { return Folder() / CSettingsStore::kFileName; }
    // Builds the launch of one command: the program goes in front of the given arguments as
    // argv[0], and XDG_CONFIG_HOME points at Config(), so the child looks for its store below the
    // test's own folder and not in the home of whoever runs the tests.
    test::CLaunch Render(std::vector<std::string> args) const
    {
        test::CLaunch launch;
        launch.argv = std::move(args);
        launch.argv.insert(launch.argv.begin(), VITRELLE_RENDER);
        launch.env = {"XDG_CONFIG_HOME=" + Config().string()};
        return launch;
    }
};

struct RefusalCase {
    // Doubles as the suffix of the gtest name, so it has to be unique in the table and made of
    // letters and digits, without spaces.
    const char* name;
    // True for the cases that call chown, since giving a file to another uid takes root; the test
    // is skipped otherwise.
    bool needsRoot;
    // Turns the store made by the test into the case; returns the reason vitrelle-render gives.
    std::function<std::string(const StoreRefusalTest&)> arrange;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase; without it a failing case would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Gives the path to another user and returns the reason expected for it. A failed chown returns a
// text that cannot match the program's message, so the case then fails instead of passing
// untested.
std::string HandToNobody(const fs::path& path, const char* what)
{
    // The uid appears again as text in the message below; change both together.
    if (::chown(path.c_str(), 65534, 65534) != 0)
        return "chown failed";
    return std::string("the settings ") + what + " \"" + path.string() +
           "\" belongs to another user (uid 65534); not using it";
}

class RefusedStoreTest : public StoreRefusalTest, public ::testing::WithParamInterface<RefusalCase> {};

}  // namespace

// The first save creates a real store holding "kept", so the delete and the render that follow
// name a profile that exists, and the refusal is the reason they fail.
TEST_P(RefusedStoreTest, EveryCommandSaysWhyAndNothingChanges)
{
    const RefusalCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand the store to another user";
    ASSERT_EQ(test::RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    // The snapshot comes after arranging, because arranging itself alters the tree; taken earlier,
    // it would differ at the end in each case.
    const std::string reason = c.arrange(*this);
    const std::string before = test::TreeSnapshot(temp.Path());

    const test::CResult save = test::RunToEnd(Render({"--save-profile", "new"}));
    EXPECT_EQ(save.exitCode, 1);
    // A save puts its own words and the profile's name before the reason, while the commands in
    // the loop below give the bare reason.
    EXPECT_EQ(save.err, "vitrelle-render: could not store the profile \"new\": " + reason + "\n");
    // The first list spells out its type because the loop deduces the element type from it; the
    // bare braces after it cannot supply one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--list-profiles"},
                                                 {"--delete-profile", "kept"},
                                                 {"--profile", "kept", "Hi", "-o", "-"}}) {
        const test::CResult run = test::RunToEnd(Render(args));
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "vitrelle-render: " + reason + "\n") << args[0];
        EXPECT_EQ(run.out, "") << args[0];
    }
    // Compared once after all four commands, so a difference tells that one of them wrote, not
    // which.
    EXPECT_EQ(test::TreeSnapshot(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedStoreTest,
    ::testing::Values(RefusalCase{"AnotherUsersCompanyFolder", true,
                                  [](const StoreRefusalTest& t) { return HandToNobody(t.Company(), "folder"); }},
                      RefusalCase{"AnotherUsersSettingsFolder", true,
                                  [](const StoreRefusalTest& t) {
                                      // Mode 0755 lets every user list and enter the folder,
                                      // leaving its owner as the thing to object to.
                                      fs::permissions(t.Folder(), fs::perms(0755));
                                      return HandToNobody(t.Folder(), "folder");
                                  }},
                      RefusalCase{"AnotherUsersStoreFile", true,
                                  [](const StoreRefusalTest& t) { return HandToNobody(t.File(), "file"); }},
                      RefusalCase{"ASettingsFolderThatIsALink", false,
                                  [](const StoreRefusalTest& t) {
                                      // The real folder moves away first, as a link cannot be
                                      // created where it stands. The link then leads to a complete
                                      // store with "kept" in it, so following it would make the
                                      // commands succeed.
                                      fs::rename(t.Folder(), t.temp / "moved");
                                      fs::create_directory_symlink(t.temp / "moved", t.Folder());
                                      return "the settings folder \"" + t.Folder().string() +
                                             "\" is a symbolic link; not using it";
                                  }},
                      RefusalCase{"ADatabaseOfSomethingElse", false,
                                  [](const StoreRefusalTest& t) {
                                      // With the old file gone, sqlite3_open starts an empty
                                      // database under the same name; otherwise the table would be
                                      // added to a genuine store.
                                      fs::remove(t.File());
                                      sqlite3* db = nullptr;
                                      sqlite3_open(t.File().c_str(), &db);
                                      sqlite3_exec(db, "CREATE TABLE notes (body)", nullptr, nullptr, nullptr);
                                      // Closed before the snapshot, so the commands meet a
                                      // finished file with no connection of the test's own on it.
                                      sqlite3_close(db);
                                      return "the file \"" + t.File().string() +
                                             "\" is not a settings store (it is a database of something else)";
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program holding the store's write lock for longer than a writer waits: the save fails
// after the wait with a message that says so, and the store holds what it held.
TEST_F(StoreRefusalTest, AStoreLockedByAnotherProgramFailsTheSaveAfterWaiting)
{
    ASSERT_EQ(test::RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first
    // statement, and the save would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Runs while the lock is held, so this test lasts about as long as the wait named in the
    // message.
    const test::CResult save = test::RunToEnd(Render({"--save-profile", "new"}));
    EXPECT_EQ(save.exitCode, 1);
    EXPECT_EQ(save.err,
              "vitrelle-render: could not store the profile \"new\": the settings store is locked by another "
              "program (waited 15 s)\n");
    const test::CResult list = test::RunToEnd(Render({"--list-profiles"}));
    EXPECT_EQ(list.out, "kept\n") << "reading does not wait for the lock";

    // Listing again once the lock is released shows that "new" did not arrive late.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(test::RunToEnd(Render({"--list-profiles"})).out, "kept\n");
}
