// The settings store under faults, with real processes: a writer killed at random points, two
// writers at once, a full disk, a folder the writer may not write, a damaged file.
#include "export_file.h"
#include "profile_names.h"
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

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace vitrelle;
namespace fs = std::filesystem;

extern char** environ;

namespace {

struct CLaunch {
    std::vector<std::string> argv;
    std::vector<std::string> env;          // added to (or replacing in) the test's environment
    rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE of the child
    bool asNobody = false;                 // run as uid and gid 65534 (the test must be root)
};

struct CChild {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

struct CResult {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

CChild Start(const CLaunch& launch)
{
    std::vector<std::string> env = launch.env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& mine : launch.env)
            replaced = replaced || mine.starts_with(key);
        if (!replaced)
            env.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : launch.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        if (launch.fileSizeLimit != RLIM_INFINITY) {
            // A full disk fails a write with an error; the limit would raise SIGXFSZ instead,
            // so the signal is ignored and the write fails with EFBIG.
            const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        if (launch.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    return {pid, out[0], err[0]};
}

std::string Drain(int fd)
{
    std::string s;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        s.append(buffer, std::size_t(n));
    close(fd);
    return s;
}

CResult Finish(const CChild& child)
{
    CResult result;
    result.out = Drain(child.out);
    result.err = Drain(child.err);
    int status = 0;
    waitpid(child.pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CResult RunToEnd(const CLaunch& launch)
{
    return Finish(Start(launch));
}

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
    EXPECT_NE(full.err.find("could not store the profile \"huge\""), std::string::npos) << full.err;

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
// 0644): saving fails with a message and the file stays byte for byte as it was. As root,
// permissions do not stop writes, so the writer runs as nobody (uid 65534); without root the
// folder would be our own, and the store makes its own folder writable again.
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
    EXPECT_TRUE(denied.err.find("could not store the profile \"new\"") != std::string::npos ||
                denied.err.find("cannot open the settings store") != std::string::npos)
        << denied.err;
    std::printf("as nobody: %s", denied.err.c_str());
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
