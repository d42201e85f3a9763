// SPDX-License-Identifier: MIT
// The settings store under faults, with real processes: a writer killed at random points, two
// writers at once, a full disk, a folder the writer may not write, a damaged file, imports that
// fail part-way or are killed.
#include "export_file.h"
#include "profile_names.h"
#include "support/store_child.h"
#include "support/store_fault_entries.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace vitrelle;
namespace fs = std::filesystem;

namespace {

using test::CChild;
using test::CLaunch;
using test::CResult;
using test::Finish;
using test::RunToEnd;
using test::Start;

CLaunch Writer(std::vector<std::string> args)
{
    CLaunch launch;
    launch.argv = std::move(args);
    launch.argv.insert(launch.argv.begin(), STORE_FAULT_WRITER);
    return launch;
}

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StoreFaultTest : public ::testing::Test {
protected:
    test::CTempFolder temp{"vitrelle-faults"};
    fs::path Config() const { return temp / "config"; }
    fs::path Folder() const { return Config() / "Quillmere" / u8"ヴィトレル(x64)"; }
    fs::path File() const { return Folder() / CSettingsStore::kFileName; }
    CLaunch Render(std::vector<std::string> args) const
    {
        CLaunch launch;
        launch.argv = std::move(args);
        launch.argv.insert(launch.argv.begin(), VITRELLE_RENDER);
        launch.env = {"XDG_CONFIG_HOME=" + Config().string()};
        return launch;
    }
};

// One line of the writer's output: entry and round.
bool ParseAck(const std::string& line, int& entry, std::int32_t& round)
{
    return std::sscanf(line.c_str(), "%d %d", &entry, &round) == 2 && entry >= 0 && entry < test::kFaultEntries;
}

}  // namespace

// The writer is killed after a random number of its writes have returned and a random moment
// more, so the kill lands anywhere: while the store is opened or created, inside a transaction,
// between the two writes of the last-exit values, between placement values. Each time the store
// must open undamaged, and each entry hold the value last acknowledged to the writer or the one
// it was writing. VITRELLE_KILL_TRIALS sets the number of trials (a long run uses thousands).
TEST_F(StoreFaultTest, AWriterKilledAtAnyPointLeavesEachEntryOldOrNew)
{
    const int trials = EnvInt("VITRELLE_KILL_TRIALS", 150);
    std::mt19937 rng(std::uint32_t(EnvInt("VITRELLE_KILL_SEED", 20261217)));
    std::array<std::optional<std::int32_t>, test::kFaultEntries> held{};  // what the store holds
    std::int32_t nextRound = 1;
    int unacknowledgedButCommitted = 0, killedBeforeFirstWrite = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const std::int32_t firstRound = nextRound;
        const CChild child = Start(Writer({"cycle", Folder().string(), std::to_string(firstRound)}));
        ASSERT_GT(child.pid, 0);
        const int wanted = int(rng() % (3 * test::kFaultEntries));
        std::string seen;
        int acks = 0;
        char c;
        while (acks < wanted && read(child.out, &c, 1) == 1) {
            seen.push_back(c);
            acks += c == '\n';
        }
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 400);
        while (std::chrono::steady_clock::now() < spinUntil) {
        }
        kill(child.pid, SIGKILL);
        const CResult result = Finish(child);
        ASSERT_EQ(result.exitCode, -1) << "the writer stopped by itself: " << result.err;
        seen += result.out;

        // The round each entry was last acknowledged in during this trial.
        std::array<std::optional<std::int32_t>, test::kFaultEntries> acked{};
        std::size_t start = 0;
        for (std::size_t end; (end = seen.find('\n', start)) != std::string::npos; start = end + 1) {
            int entry = 0;
            std::int32_t round = 0;
            ASSERT_TRUE(ParseAck(seen.substr(start, end - start), entry, round)) << seen;
            acked[std::size_t(entry)] = round;
        }
        killedBeforeFirstWrite += seen.empty();

        CSettingsStore store(Folder());
        ASSERT_TRUE(store.IsOpen()) << "trial " << trial << ": " << store.OpenError();
        ASSERT_FALSE(store.DamagedFileKeptAs()) << "trial " << trial << ": the store was damaged";
        for (int e = 0; e < test::kFaultEntries; ++e) {
            const auto i = std::size_t(e);
            const std::optional<std::int32_t> old = acked[i] ? acked[i] : held[i];
            const std::int32_t inFlight = acked[i] ? *acked[i] + 1 : firstRound;
            const std::optional<std::int32_t> got = test::ReadFaultEntry(store, e);
            ASSERT_TRUE(got == old || got == inFlight)
                << "trial " << trial << ", entry " << e << ": holds " << (got ? *got : -2) << ", expected "
                << (old ? *old : -2) << " or " << inFlight;
            unacknowledgedButCommitted += got != old;
            held[i] = got;
            if (got)
                nextRound = std::max(nextRound, *got + 1);
        }
        for (const auto& a : acked)
            if (a)
                nextRound = std::max(nextRound, *a + 1);
    }
    std::printf(
        "kill trials: %d, killed before the first write returned: %d, entries committed but not yet "
        "acknowledged: %d, rounds written: %d\n",
        trials, killedBeforeFirstWrite, unacknowledgedButCommitted, nextRound - 1);
    ASSERT_TRUE(held[0].has_value()) << "no trial got as far as one write";
}

// Two writer processes saving profiles and last-exit values at the same time, starting on a store
// that does not exist yet, so that both also make it at once. Several pairs, each on a new store:
// one pair alone meets the moment of making the store only about every other time.
TEST_F(StoreFaultTest, TwoWriterProcessesAtOnceLoseNothing)
{
    constexpr int kPairs = 8;
    constexpr int kEach = 40;
    for (int pair = 0; pair < kPairs; ++pair) {
        const fs::path folder = temp / ("pair" + std::to_string(pair));
        const CChild a = Start(Writer({"bulk", folder.string(), "a", std::to_string(kEach)}));
        const CChild b = Start(Writer({"bulk", folder.string(), "b", std::to_string(kEach)}));
        const CResult ra = Finish(a);
        const CResult rb = Finish(b);
        ASSERT_EQ(ra.exitCode, 0) << "pair " << pair << ": " << ra.err;
        ASSERT_EQ(rb.exitCode, 0) << "pair " << pair << ": " << rb.err;

        CSettingsStore store(folder);
        ASSERT_TRUE(store.IsOpen()) << store.OpenError();
        std::vector<std::u16string> names;
        EnumProfileNames(store, names);
        EXPECT_EQ(names.size(), std::size_t(2 * kEach));
        for (const char* prefix : {"a", "b"})
            for (int i = 0; i < kEach; ++i) {
                std::u16string name;
                for (char c : std::string(prefix) + "-" + std::to_string(i))
                    name.push_back(char16_t(c));
                CVLParams p;
                ASSERT_TRUE(LoadProfile(store, p, name)) << prefix << "-" << i;
                EXPECT_EQ(p.marginLeft, i);
                EXPECT_EQ(p.fontName, test::RoundFontName(i));
            }
        CVLParams last;
        std::u16string lastName;
        ASSERT_TRUE(ReadLastExitValues(store, last, lastName));
        EXPECT_TRUE(lastName == u"a-39" || lastName == u"b-39");
        EXPECT_EQ(last.fontName, test::RoundFontName(kEach - 1));
    }
}

// A disk that fills up during a write: RLIMIT_FSIZE in the child makes every write past 64 KiB
// fail (EFBIG, with SIGXFSZ ignored), as a full disk fails with ENOSPC. Saving a profile whose
// record is about 200 KB fails with a message, and the store keeps what it held.
TEST_F(StoreFaultTest, AFullDiskFailsTheSaveWithAMessageAndKeepsTheStore)
{
    ASSERT_EQ(RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    CLaunch save = Render({"--save-profile", "huge", "--font", std::string(100000, 'F')});
    save.fileSizeLimit = 64 * 1024;
    const CResult full = RunToEnd(save);
    EXPECT_EQ(full.exitCode, 1) << full.err;
    EXPECT_EQ(full.err,
              "vitrelle-render: could not store the profile \"huge\": no space left on the disk for the "
              "settings store \"" +
                  File().string() + "\"\n");

    const CResult list = RunToEnd(Render({"--list-profiles"}));
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "kept\n");
    EXPECT_EQ(list.err, "") << "no damaged store";
    CSettingsStore store(Folder());
    CVLParams kept;
    ASSERT_TRUE(LoadProfile(store, kept, u"kept"));
    EXPECT_EQ(kept.fontSize, 17.0f);
    EXPECT_FALSE(ProfileExists(store, u"huge"));
}

// A store folder the program may read but not write (owned by another user, mode 0755, the file
// 0644): saving is refused with a message naming the folder's owner and the file stays byte for
// byte as it was. As root, permissions do not stop writes, so the writer runs as nobody (uid
// 65534); without root the folder would be our own.
TEST_F(StoreFaultTest, AFolderTheWriterMayNotWriteFailsWithAMessageAndChangesNothing)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the writer as a user who does not own the folder";
    ASSERT_EQ(RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    {
        CSettingsStore checkpoint(Folder());  // the last close folds the journal into the file
    }
    for (fs::path p = Folder(); p != temp.Path().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms(0755));
    fs::permissions(File(), fs::perms(0644));
    const std::string before = ReadFile(File());

    CLaunch save = Render({"--save-profile", "new", "--size", "9"});
    save.asNobody = true;
    const CResult denied = RunToEnd(save);
    EXPECT_EQ(denied.exitCode, 1) << denied.err;
    EXPECT_EQ(denied.err, "vitrelle-render: could not store the profile \"new\": the settings folder \"" +
                              Folder().parent_path().string() + "\" belongs to another user (uid 0); not using it\n");
    EXPECT_EQ(ReadFile(File()), before) << "the store file changed";
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_FALSE(entry.path().filename().string().find("damaged") != std::string::npos) << entry.path();
    CSettingsStore store(Folder());
    EXPECT_TRUE(ProfileExists(store, u"kept"));
    EXPECT_FALSE(ProfileExists(store, u"new"));
}

// A store file that is not a database: the program keeps it aside byte for byte, says so, and
// works on a fresh store.
TEST_F(StoreFaultTest, ADamagedStoreIsKeptAsideAndTheUserTold)
{
    fs::create_directories(Folder());
    std::string garbage(5000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 7 + 3);
    std::ofstream(File(), std::ios::binary) << garbage;

    const CResult run = RunToEnd(Render({"--save-profile", "after", "--size", "11"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("the settings store was damaged; it was kept as"), std::string::npos) << run.err;
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(Folder()))
        if (entry.path().filename().string().starts_with("settings.sqlite3.damaged-")) {
            ++kept;
            EXPECT_EQ(ReadFile(entry.path()), garbage);
        }
    EXPECT_EQ(kept, 1);
    CSettingsStore store(Folder());
    EXPECT_TRUE(ProfileExists(store, u"after"));
}

namespace {

// The ways a full disk is made for vitrelle-render: a file size limit of nothing (RLIMIT_FSIZE,
// anywhere), or a small tmpfs filled to the last byte (root, in a mount namespace of its own).
enum class CFullDisk { FileSizeLimit, FullTmpfs };

const char* Name(CFullDisk simulation)
{
    return simulation == CFullDisk::FileSizeLimit ? "FileSizeLimit" : "FullTmpfs";
}

void PrintTo(CFullDisk simulation, std::ostream* os)
{
    *os << Name(simulation);
}

class RenderOnFullDiskTest : public StoreFaultTest, public ::testing::WithParamInterface<CFullDisk> {
protected:
    // vitrelle-render on a full disk that holds a copy of the store as it is now.
    CLaunch OnFullDisk(std::vector<std::string> args) const
    {
        CLaunch launch = Render(std::move(args));
        if (GetParam() == CFullDisk::FileSizeLimit) {
            launch.fileSizeLimit = 0;
            return launch;
        }
        launch.fullDiskAt = temp / "full";
        launch.fullDiskFrom = Config();
        launch.env = {"XDG_CONFIG_HOME=" + launch.fullDiskAt.string()};
        return launch;
    }
    fs::path FileOnFullDisk() const
    {
        return (GetParam() == CFullDisk::FileSizeLimit ? Config() : temp / "full") / "Quillmere" / u8"ヴィトレル(x64)" /
               CSettingsStore::kFileName;
    }
};

}  // namespace

// On a full disk the store can still be read: profiles are listed and used. Every change fails
// with a message that says the disk is full, and nothing changes.
TEST_P(RenderOnFullDiskTest, ProfilesCanStillBeReadAndChangesSayTheDiskIsFull)
{
    if (GetParam() == CFullDisk::FullTmpfs && !test::FullDiskAvailable())
        GTEST_SKIP() << "needs root and a system that lets it mount a tmpfs";
    ASSERT_EQ(RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    ASSERT_EQ(RunToEnd(Render({"--save-profile", "two"})).exitCode, 0);
    ASSERT_EQ(RunToEnd(Render({"--export-profiles", (temp / "both.vitrprof").string()})).exitCode, 0);
    fs::create_directories(temp / "full");
    const std::string noSpace =
        "no space left on the disk for the settings store \"" + FileOnFullDisk().string() + "\"";
    struct Command {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // a prefix of the standard output
        std::string err;
    };
    const Command commands[] = {
        {{"--list-profiles"}, 0, "kept\ntwo\n", ""},
        {{"--profile", "kept", "Hi", "-o", "-"}, 0, "\x89PNG", ""},
        {{"--save-profile", "new"}, 1, "", "could not store the profile \"new\": " + noSpace},
        {{"--delete-profile", "two"}, 1, "", "could not delete the profile \"two\": " + noSpace},
        {{"--import-profiles", (temp / "both.vitrprof").string()},
         1,
         "",
         "could not import the profiles of \"" + (temp / "both.vitrprof").string() + "\": " + noSpace +
             "; nothing imported"},
    };
    for (const Command& c : commands) {
        const CResult run = RunToEnd(OnFullDisk(c.args));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with(c.out)) << c.args[0] << ": " << run.out.substr(0, 40);
        EXPECT_EQ(run.err, c.err.empty() ? "" : "vitrelle-render: " + c.err + "\n") << c.args[0];
    }
    EXPECT_EQ(RunToEnd(Render({"--list-profiles"})).out, "kept\ntwo\n");
}

INSTANTIATE_TEST_SUITE_P(Simulations, RenderOnFullDiskTest,
                         ::testing::Values(CFullDisk::FileSizeLimit, CFullDisk::FullTmpfs),
                         [](const auto& info) { return std::string(Name(info.param)); });

namespace {

// Writes an export file of the profiles `names`, the i-th with the record of round i + 1 and a
// font name of `fontUnits` code units.
void WriteImportFile(const fs::path& path, const std::vector<std::u16string>& names, std::size_t fontUnits)
{
    std::vector<CVLParams> records(names.size());
    std::vector<std::pair<std::u16string, const CVLParams*>> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        test::FillRound(records[i], std::int32_t(i + 1));
        records[i].fontName.resize(fontUnits, u'f');
        entries.emplace_back(names[i], &records[i]);
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(WriteExportBytes(entries, bytes));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::u16string ImportName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "imp-%03d", i);
    return std::u16string(name, name + std::strlen(name));
}

// How many of the import file's profiles imp-... the store holds.
int ImportedCount(const CSettingsStore& store)
{
    std::vector<std::u16string> names;
    EnumProfileNames(store, names);
    return int(std::count_if(names.begin(), names.end(), [](const auto& n) { return n.starts_with(u"imp-"); }));
}

struct PartWayCase {
    const char* name;
    std::u16string longNameAt2;  // an entry with a name too long for the store, third in the file
    rlim_t fileSizeLimit;
    const char* reason;
};

void PrintTo(const PartWayCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportPartWayTest : public StoreFaultTest, public ::testing::WithParamInterface<PartWayCase> {};

}  // namespace

// An import that fails part-way, for an entry the store refuses or a disk that fills up, stores
// none of the file: a profile it would have replaced keeps its old record.
TEST_P(ImportPartWayTest, StoresNoneOfTheFile)
{
    const PartWayCase& c = GetParam();
    ASSERT_EQ(RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    const fs::path file = temp / "in.vitrprof";
    std::vector<std::u16string> names = {u"kept"};
    for (int i = 1; i < 8; ++i)
        names.push_back(i == 2 && !c.longNameAt2.empty() ? c.longNameAt2 : ImportName(i));
    WriteImportFile(file, names, 12000);

    CLaunch import = Render({"--import-profiles", file.string()});
    import.fileSizeLimit = c.fileSizeLimit;
    const CResult run = RunToEnd(import);
    EXPECT_EQ(run.exitCode, 1);
    const std::string reason = c.reason[0] != '\0'
                                   ? std::string(c.reason)
                                   : "no space left on the disk for the settings store \"" + File().string() + "\"";
    EXPECT_EQ(run.err, "vitrelle-render: could not import the profiles of \"" + file.string() + "\": " + reason +
                           "; nothing imported\n");
    EXPECT_EQ(run.out, "") << "no profile is reported replaced";

    CSettingsStore store(Folder());
    EXPECT_EQ(ImportedCount(store), 0);
    CVLParams kept;
    ASSERT_TRUE(LoadProfile(store, kept, u"kept"));
    EXPECT_EQ(kept.fontSize, 17.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImportPartWayTest,
    ::testing::Values(PartWayCase{"ANameTooLongForTheStore", std::u16string(CSettingsStore::kMaxNameUnits + 1, u'n'),
                                  RLIM_INFINITY,
                                  "the name is too long for the settings store (16384 code units; at most 16383)"},
                      PartWayCase{"TheDiskFillsUp", {}, 96 * 1024, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// vitrelle-render killed at a random moment of an import of many small profiles (so that their
// writes take most of its time): the store opens undamaged and holds all of the file's profiles or
// none of them, and the profile that was there before. The moments are spread from half the time
// vitrelle-render needs to start and open the store to a little beyond the time one whole import
// takes, both measured in this run (the shortest of three runs each). VITRELLE_KILL_TRIALS sets the number of
// trials (half of it is used here).
TEST_F(StoreFaultTest, AnImportKilledAtAnyPointStoresAllOrNoneOfTheFile)
{
    constexpr int kProfiles = 500;
    const int trials = std::max(1, EnvInt("VITRELLE_KILL_TRIALS", 150) / 2);
    std::mt19937 rng(std::uint32_t(EnvInt("VITRELLE_KILL_SEED", 20261218)));
    const fs::path file = temp / "many.vitrprof";
    std::vector<std::u16string> names;
    for (int i = 0; i < kProfiles; ++i)
        names.push_back(ImportName(i));
    WriteImportFile(file, names, 40);
    ASSERT_EQ(RunToEnd(Render({"--save-profile", "kept", "--size", "17"})).exitCode, 0);
    const fs::path original = temp / "original";
    fs::copy(Config(), original, fs::copy_options::recursive);

    auto run = [&](const fs::path& config, std::vector<std::string> args) {
        CLaunch launch = Render(std::move(args));
        launch.env = {"XDG_CONFIG_HOME=" + config.string()};
        return launch;
    };
    const fs::path whole = temp / "whole";
    fs::copy(original, whole, fs::copy_options::recursive);
    // The shortest of three runs, so that one slow start does not stretch the window.
    auto timed = [](const CLaunch& launch, CResult& result) {
        auto shortest = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto started = std::chrono::steady_clock::now();
            result = RunToEnd(launch);
            shortest = std::min(shortest, std::chrono::steady_clock::now() - started);
        }
        return shortest;
    };
    CResult listed, complete;
    const auto startup = timed(run(whole, {"--list-profiles"}), listed);
    const auto span = timed(run(whole, {"--import-profiles", file.string()}), complete);
    ASSERT_EQ(complete.exitCode, 0) << complete.err;
    {
        CSettingsStore store(whole / "Quillmere" / u8"ヴィトレル(x64)");
        ASSERT_EQ(ImportedCount(store), kProfiles);
    }
    // A quarter past the end as well, so that some kills come after the import is committed.
    const auto earliest = startup / 2;
    const auto window = std::max(span * 5 / 4 - earliest, decltype(span)(1));

    int none = 0, all = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const fs::path config = temp / ("trial" + std::to_string(trial));
        fs::copy(original, config, fs::copy_options::recursive);
        const CChild child = Start(run(config, {"--import-profiles", file.string()}));
        ASSERT_GT(child.pid, 0);
        const auto killAt = std::chrono::steady_clock::now() + earliest +
                            std::chrono::nanoseconds(std::uint64_t(rng()) * std::uint64_t(window.count()) >> 32);
        while (std::chrono::steady_clock::now() < killAt) {
        }
        kill(child.pid, SIGKILL);
        Finish(child);

        CSettingsStore store(config / "Quillmere" / u8"ヴィトレル(x64)");
        ASSERT_TRUE(store.IsOpen()) << "trial " << trial << ": " << store.OpenError();
        ASSERT_FALSE(store.DamagedFileKeptAs()) << "trial " << trial;
        const int imported = ImportedCount(store);
        ASSERT_TRUE(imported == 0 || imported == kProfiles)
            << "trial " << trial << ": " << imported << " of " << kProfiles << " profiles imported";
        EXPECT_TRUE(ProfileExists(store, u"kept")) << "trial " << trial;
        (imported == 0 ? none : all) += 1;
        fs::remove_all(config);
    }
    std::printf("import kill trials: %d, none imported: %d, all imported: %d\n", trials, none, all);
}
