// SPDX-License-Identifier: MIT
// The settings store facing what is not its own or not possible: folders and files of another
// user, symbolic links, databases of something else, another program's lock, a full disk.
#include "settings_store.h"

#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace vitrelle;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

fs::path WithSuffix(fs::path path, const char* suffix)
{
    path += suffix;
    return path;
}

// The cases of the tables print as their names.
template <class Case>
requires requires(const Case& c)
{
    c.name;
}
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class StoreSafetyTest : public ::testing::Test {
protected:
    test::CTempFolder temp{"vitrelle-store-safety"};
    fs::path Company() const { return temp / "Quillmere"; }
    fs::path Folder() const { return Company() / u8"ヴィトレル(x64)"; }
    fs::path File() const { return Folder() / CSettingsStore::kFileName; }

    void MakeStore() const
    {
        CSettingsStore store(Folder());
        ASSERT_TRUE(store.WriteInt(u"Frame", u"Left", 7)) << store.OpenError();
    }
};

// A folder or store file of another user: the store refuses it, says whose it is, and neither
// creates nor changes anything (the old code made such a folder 0700 and put its store in it).
struct ForeignCase {
    const char* name;
    bool storeFirst;  // the store exists before the owner changes
    enum class Target { Company, Folder, File, Wal, Shm } target;
};

class ForeignOwnerTest : public StoreSafetyTest, public ::testing::WithParamInterface<ForeignCase> {
protected:
    fs::path TargetPath() const
    {
        switch (GetParam().target) {
            case ForeignCase::Target::Company:
                return Company();
            case ForeignCase::Target::Folder:
                return Folder();
            case ForeignCase::Target::File:
                return File();
            case ForeignCase::Target::Wal:
                return WithSuffix(File(), "-wal");
            case ForeignCase::Target::Shm:
                return WithSuffix(File(), "-shm");
        }
        return {};
    }
};

TEST_P(ForeignOwnerTest, IsRefusedAndLeftAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand a folder to another user";
    const ForeignCase& c = GetParam();
    if (c.storeFirst)
        MakeStore();
    else
        fs::create_directories(Company());
    const fs::path target = TargetPath();
    const bool isFolder = c.target == ForeignCase::Target::Company || c.target == ForeignCase::Target::Folder;
    if (!fs::exists(target))
        std::ofstream(target, std::ios::binary).flush();
    if (isFolder)
        fs::permissions(target, fs::perms(0755));
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    const std::string before = test::TreeSnapshot(temp.Path());

    {
        CSettingsStore store(Folder());
        EXPECT_FALSE(store.IsOpen());
        const CStoreResult& failure = store.OpenFailure();
        EXPECT_EQ(failure.failure, CStoreFailure::ForeignOwner);
        EXPECT_EQ(failure.path, target);
        EXPECT_EQ(failure.isFolder, isFolder);
        EXPECT_EQ(failure.owner, kNobody);
        EXPECT_EQ(store.OpenError(), std::string(isFolder ? "the settings folder \"" : "the settings file \"") +
                                         target.string() + "\" belongs to another user (uid 65534); not using it");
        EXPECT_EQ(store.WriteInt(u"Frame", u"Left", 8).failure, CStoreFailure::ForeignOwner);
        EXPECT_EQ(store.GetInt(u"Frame", u"Left", -1), -1);
        EXPECT_FALSE(store.DeleteRoot()) << "another user's folder is not removed";
    }
    EXPECT_EQ(test::TreeSnapshot(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignOwnerTest,
                         ::testing::Values(ForeignCase{"CompanyFolderBeforeTheStore", false,
                                                       ForeignCase::Target::Company},
                                           ForeignCase{"CompanyFolder", true, ForeignCase::Target::Company},
                                           ForeignCase{"SettingsFolder", true, ForeignCase::Target::Folder},
                                           ForeignCase{"StoreFile", true, ForeignCase::Target::File},
                                           ForeignCase{"WriteAheadLog", true, ForeignCase::Target::Wal},
                                           ForeignCase{"SharedMemoryFile", true, ForeignCase::Target::Shm}),
                         [](const auto& info) { return std::string(info.param.name); });

// A store file, or one of its companions, that is a symbolic link is refused; the file it points
// to is not touched.
class SymbolicLinkTest : public StoreSafetyTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SymbolicLinkTest, IsRefusedAndItsTargetLeftAlone)
{
    MakeStore();
    const fs::path link = WithSuffix(File(), GetParam());
    const fs::path outside = temp / "outside";
    std::ofstream(outside, std::ios::binary) << "not the store";
    if (fs::exists(link)) {
        fs::rename(link, outside);
    }
    fs::create_symlink(outside, link);
    const std::string before = test::TreeSnapshot(temp.Path());

    CSettingsStore store(Folder());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.OpenFailure().failure, CStoreFailure::SymbolicLink);
    EXPECT_EQ(store.OpenError(), "the settings file \"" + link.string() + "\" is a symbolic link; not using it");
    EXPECT_EQ(store.WriteInt(u"Frame", u"Left", 8).failure, CStoreFailure::SymbolicLink);
    EXPECT_EQ(test::TreeSnapshot(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SymbolicLinkTest, ::testing::Values("", "-wal", "-shm"), [](const auto& info) {
    return std::string(info.param[0] == '\0' ? "StoreFile" : info.param + 1);
});

// The folders above the company folder are the user's to arrange: a configuration folder that
// is a link is followed (SQLite alone would refuse it). The company folder and the settings
// folder are the program's own and must be real folders.
struct LinkedFolderCase {
    const char* name;
    int linkAt;  // 0: the configuration folder, 1: the company folder, 2: the settings folder
};

class LinkedFolderTest : public StoreSafetyTest, public ::testing::WithParamInterface<LinkedFolderCase> {};

TEST_P(LinkedFolderTest, OnlyTheConfigurationFolderMayBeALink)
{
    const fs::path real = temp / "real";
    const fs::path config = temp / "config";
    const fs::path app = u8"ヴィトレル(x64)";
    const std::vector<fs::path> levels = {config, config / "Quillmere", config / "Quillmere" / app};
    const fs::path link = levels[std::size_t(GetParam().linkAt)];
    fs::create_directories(link.parent_path());
    fs::create_directories(real);
    fs::create_directory_symlink(real, link);
    const fs::path folder = levels.back();

    CSettingsStore store(folder);
    if (GetParam().linkAt == 0) {
        ASSERT_TRUE(store.IsOpen()) << store.OpenError();
        EXPECT_TRUE(store.WriteInt(u"Frame", u"Left", 3));
        EXPECT_EQ(store.File(), real / "Quillmere" / app / CSettingsStore::kFileName);
        EXPECT_TRUE(fs::is_regular_file(store.File()));
        return;
    }
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.OpenFailure().failure, CStoreFailure::SymbolicLink);
    EXPECT_EQ(store.OpenError(), "the settings folder \"" + link.string() + "\" is a symbolic link; not using it");
    EXPECT_TRUE(fs::is_empty(real)) << "nothing is made through the link";
}

INSTANTIATE_TEST_SUITE_P(Table, LinkedFolderTest,
                         ::testing::Values(LinkedFolderCase{"ConfigurationFolder", 0},
                                           LinkedFolderCase{"CompanyFolder", 1}, LinkedFolderCase{"SettingsFolder", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound database that is not a settings store is not ours to change or move aside: it is
// refused with the reason, and writes say so too.
struct ForeignDatabaseCase {
    const char* name;
    const char* sql;
    const char* reason;
};

class ForeignDatabaseTest : public StoreSafetyTest, public ::testing::WithParamInterface<ForeignDatabaseCase> {};

TEST_P(ForeignDatabaseTest, IsRefusedAndLeftAsItWas)
{
    fs::create_directories(Folder());
    fs::permissions(Folder(), fs::perms::owner_all);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, GetParam().sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string before = test::TreeSnapshot(temp.Path());

    CSettingsStore store(Folder());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.DamagedFileKeptAs());
    EXPECT_EQ(store.OpenFailure().failure, CStoreFailure::NotAStore);
    EXPECT_EQ(store.OpenError(),
              "the file \"" + File().string() + "\" is not a settings store (" + GetParam().reason + ")");
    EXPECT_EQ(store.WriteInt(u"Frame", u"Left", 8).failure, CStoreFailure::NotAStore);
    EXPECT_EQ(test::TreeSnapshot(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignDatabaseTest,
    ::testing::Values(ForeignDatabaseCase{"OtherTables", "CREATE TABLE notes (body); INSERT INTO notes VALUES ('x')",
                                          "it is a database of something else"},
                      ForeignDatabaseCase{"ValueTableWithOtherColumns",
                                          "CREATE TABLE value (key, body); INSERT INTO value VALUES (1, 'x')",
                                          "its table \"value\" has other columns"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program holding the write lock: every kind of write waits as long as the store is told
// to, then fails saying so; reads go on, and once the lock is gone writes work again.
TEST_F(StoreSafetyTest, AWriteWaitsForAnotherProgramsLockThenSaysItIsLocked)
{
    MakeStore();
    CSettingsStore store(Folder());
    ASSERT_TRUE(store.IsOpen()) << store.OpenError();
    store.SetLockWait(250);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const std::vector<std::uint8_t> bytes = {1, 2};
    const CSettingsBinaryValue two[] = {{u"a", bytes}, {u"b", bytes}};
    const std::map<std::string, CStoreResult> writes = {
        {"WriteInt", store.WriteInt(u"Frame", u"Left", 8)},
        {"WriteString", store.WriteString(u"Settings", u"Name", std::u16string_view(u"x"))},
        {"WriteBinary", store.WriteBinary(u"Profiles", u"p", bytes)},
        {"WriteBinaries", store.WriteBinaries(u"Profiles", two)},
        {"DeleteValue", store.DeleteValue(u"Frame", u"Left")},
        {"ClearSection", store.ClearSection(u"Frame")},
    };
    for (const auto& [name, result] : writes) {
        EXPECT_EQ(result.failure, CStoreFailure::Locked) << name;
        EXPECT_EQ(DescribeStoreFailure(result), "the settings store is locked by another program (waited 0.25 s)")
            << name;
    }
    EXPECT_EQ(store.GetInt(u"Frame", u"Left", -1), 7);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store.WriteInt(u"Frame", u"Left", 8));
    EXPECT_EQ(store.GetInt(u"Frame", u"Left", -1), 8);
}

// Runs `body` in a child process whose files may not grow past `limit` bytes (soft limit; the
// hard limit stays open so that the child can make room again), and returns what it wrote to
// `report`. SIGXFSZ is ignored, so a write past the limit fails like a write to a full disk.
std::string InChild(rlim_t limit, const std::function<void(std::ostream& report)>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, RLIM_INFINITY};
        std::ostringstream report;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            report << "setrlimit failed\n";
        else
            body(report);
        const std::string text = report.str();
        const bool written = ::write(pipeFds[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "child failed\n";
    return text;
}

void RaiseFileSizeLimit()
{
    const rlimit open{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &open);
}

// A full disk (no file may grow at all): the store opens for reading whatever state its files
// are in, reads see every committed value, writes fail saying the disk is full, and once there is
// room again the same store writes.
struct FullDiskCase {
    const char* name;
    bool emptyCompanions;  // a -wal and -shm of no bytes left behind
    bool otherWriter;      // another program has the store open, with a value only in its log
};

class FullDiskTest : public StoreSafetyTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, ReadsWorkAndWritesSayTheDiskIsFull)
{
    const FullDiskCase& c = GetParam();
    MakeStore();
    if (c.emptyCompanions)
        for (const char* suffix : {"-wal", "-shm"})
            std::ofstream(WithSuffix(File(), suffix)).flush();
    std::optional<CSettingsStore> other;
    if (c.otherWriter) {
        other.emplace(Folder());
        ASSERT_TRUE(other->WriteInt(u"Frame", u"Top", 9));
    }
    const fs::path folder = Folder();
    const std::string report = InChild(0, [&folder](std::ostream& out) {
        CSettingsStore store(folder);
        out << "open " << store.IsOpen() << "\n";
        out << "left " << store.GetInt(u"Frame", u"Left", -1) << "\n";
        out << "top " << store.GetInt(u"Frame", u"Top", -1) << "\n";
        out << "values " << store.EnumValues(u"Frame").size() << "\n";
        out << "write " << DescribeStoreFailure(store.WriteInt(u"Frame", u"Right", 5)) << "\n";
        out << "still " << store.GetInt(u"Frame", u"Left", -1) << "\n";
        RaiseFileSizeLimit();
        const CStoreResult later = store.WriteInt(u"Frame", u"Right", 5);
        out << "later " << (later ? "ok" : DescribeStoreFailure(later)) << "\n";
        out << "right " << store.GetInt(u"Frame", u"Right", -1) << "\n";
    });
    const std::string top = c.otherWriter ? "9" : "-1";
    EXPECT_EQ(report, "open 1\nleft 7\ntop " + top + "\nvalues " + (c.otherWriter ? "2" : "1") +
                          "\nwrite no space left on the disk for the settings store \"" + File().string() +
                          "\"\nstill 7\nlater ok\nright 5\n");
    other.reset();
    CSettingsStore store(Folder());
    EXPECT_EQ(store.GetInt(u"Frame", u"Right", -1), 5);
}

INSTANTIATE_TEST_SUITE_P(Table, FullDiskTest,
                         ::testing::Values(FullDiskCase{"ClosedStore", false, false},
                                           FullDiskCase{"EmptyCompanionsLeftBehind", true, false},
                                           FullDiskCase{"AnotherProgramHasItOpen", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A batch write is one transaction: a failure part-way, for a name too long or a disk that fills
// up, leaves none of the batch, and a value the batch would have replaced keeps its old bytes.
struct BatchCase {
    const char* name;
    rlim_t limit;
    std::size_t valueBytes;
    std::size_t longNameAt;  // the value with a name one unit too long, or none
    const char* reason;
};

class BatchTest : public StoreSafetyTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchTest, AFailurePartWayLeavesNoneOfTheBatch)
{
    const BatchCase& c = GetParam();
    MakeStore();
    const std::vector<std::uint8_t> old = {1, 2, 3};
    {
        CSettingsStore store(Folder());
        ASSERT_TRUE(store.WriteBinary(u"Profiles", u"keep", old));
    }
    std::vector<std::u16string> names = {u"keep"};
    for (int i = 0; i < 6; ++i)
        names.push_back(i == int(c.longNameAt) ? std::u16string(CSettingsStore::kMaxNameUnits + 1, u'n')
                                               : u"batch" + std::u16string(1, char16_t(u'0' + i)));
    const fs::path folder = Folder();
    const std::string report = InChild(c.limit, [&](std::ostream& out) {
        const std::vector<std::uint8_t> bytes(c.valueBytes, 0x5A);
        std::vector<CSettingsBinaryValue> values;
        for (const auto& name : names)
            values.push_back({name, bytes});
        CSettingsStore store(folder);
        out << DescribeStoreFailure(store.WriteBinaries(u"Profiles", values));
    });
    EXPECT_EQ(report, c.reason == std::string("disk")
                          ? "no space left on the disk for the settings store \"" + File().string() + "\""
                          : std::string(c.reason));
    CSettingsStore store(Folder());
    EXPECT_EQ(store.GetBinary(u"Profiles", u"keep"), old);
    EXPECT_EQ(store.EnumValues(u"Profiles").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchTest,
    ::testing::Values(BatchCase{"ANameTooLongInTheMiddle", RLIM_INFINITY, 100, 3,
                                "the name is too long for the settings store (16384 code units; at most 16383)"},
                      BatchCase{"TheDiskFillsUpPartWay", 96 * 1024, 30000, 99, "disk"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
