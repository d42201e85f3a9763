// SPDX-License-Identifier: MIT
// Where vitrelle-render reads its text: files, folders, FIFOs and standard input, each read up to
// the 16 MiB limit and no further, every failure a message and status 1. The real program runs
// as a process; FIFOs are made in the test's own folder and fed from a thread.
#include "fifo_feeder.h"
#include "run_render.h"
#include "support/temp_folder.h"
#include "text_input.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

constexpr std::size_t kLimit = kMaxTextBytes;
const std::string kTooLarge = " is larger than 16 MiB, the most vitrelle-render reads\n";

void SaveBytes(const fs::path& path, std::size_t count, char byte)
{
    std::ofstream(path, std::ios::binary) << std::string(count, byte);
}

// A test that writes to FIFOs whose reader leaves early must not die of SIGPIPE.
class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { std::signal(SIGPIPE, previous_); }

    test::CTempFolder temp{"vitrelle-text-input"};

private:
    void (*previous_)(int) = SIG_DFL;
};

struct CTextSourceCase {
    const char* label;
    std::vector<std::string> args;  // "-o out.png" is added
    const char* standardInput;      // a name in the test folder, or "" for an empty pipe
    std::function<void(const fs::path& folder)> prepare;
    std::size_t fifoBytes;  // fed into the FIFO "fifo" when it is made
    int status;
    std::string message;  // all of standard error
};

void PrintTo(const CTextSourceCase& c, std::ostream* os)
{
    *os << c.label;
}

void MakeFifo(const fs::path& folder)
{
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
}

const CTextSourceCase kTextSourceCases[] = {
    {"FolderAsTextFile",
     {"--text-file", "folder"},
     "",
     [](const fs::path& f) { fs::create_directory(f / "folder"); },
     0,
     1,
     "vitrelle-render: cannot read the text file \"folder\": Is a directory\n"},
    {"MissingTextFile",
     {"--text-file", "absent.txt"},
     "",
     nullptr,
     0,
     1,
     "vitrelle-render: cannot read the text file \"absent.txt\": No such file or directory\n"},
    {"FolderOnStandardInput",
     {},
     "folder",
     [](const fs::path& f) { fs::create_directory(f / "folder"); },
     0,
     1,
     "vitrelle-render: cannot read the text from standard input: Is a directory\n"},
    {"FileOverTheLimit",
     {"--text-file", "big.txt"},
     "",
     [](const fs::path& f) { SaveBytes(f / "big.txt", kLimit + 1, '\xFF'); },
     0,
     1,
     "vitrelle-render: the text file \"big.txt\"" + kTooLarge},
    {"FileOverTheLimitOnStandardInput",
     {},
     "big.txt",
     [](const fs::path& f) { SaveBytes(f / "big.txt", kLimit + 1, '\xFF'); },
     0,
     1,
     "vitrelle-render: the text on standard input" + kTooLarge},
    // At the limit the text is read whole and goes on to be checked.
    {"FileAtTheLimit",
     {"--text-file", "big.txt"},
     "",
     [](const fs::path& f) { SaveBytes(f / "big.txt", kLimit, '\xFF'); },
     0,
     2,
     "vitrelle-render: the text is not valid UTF-8\n"},
    {"FifoOverTheLimit",
     {"--text-file", "fifo"},
     "",
     MakeFifo,
     4 * kLimit,
     1,
     "vitrelle-render: the text file \"fifo\"" + kTooLarge},
    {"FifoOverTheLimitOnStandardInput",
     {},
     "fifo",
     MakeFifo,
     4 * kLimit,
     1,
     "vitrelle-render: the text on standard input" + kTooLarge},
    {"FifoAtTheLimit",
     {"--text-file", "fifo"},
     "",
     MakeFifo,
     kLimit,
     2,
     "vitrelle-render: the text is not valid UTF-8\n"},
};

class TextSourceTest : public TextInputTest, public ::testing::WithParamInterface<CTextSourceCase> {};

TEST_P(TextSourceTest, IsReadUpToTheLimitOrRefusedWithItsMessage)
{
    const CTextSourceCase& c = GetParam();
    if (c.prepare)
        c.prepare(temp.Path());
    std::unique_ptr<test::CFifoFeeder> feeder;
    if (c.fifoBytes > 0)
        feeder = std::make_unique<test::CFifoFeeder>(temp / "fifo", c.fifoBytes);
    auto args = c.args;
    args.insert(args.end(), {"-o", "out.png"});

    const CRun run = RunRenderFrom(args, temp.Path(), "", *c.standardInput ? temp / c.standardInput : fs::path());
    if (feeder)
        feeder->Stop();

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(fs::exists(temp / "out.png"));
    if (feeder && c.fifoBytes > kLimit) {
        EXPECT_LT(feeder->Written(), 2 * kLimit) << "the reader went on past the limit";
    }
}

INSTANTIATE_TEST_SUITE_P(TextSources, TextSourceTest, ::testing::ValuesIn(kTextSourceCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TextInputTest, AnUnreadableFileIsRefusedWithTheSystemsReason)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    SaveBytes(temp / "secret.txt", 10, 'x');
    fs::permissions(temp / "secret.txt", fs::perms::none);
    const CRun run = RunRender({"--text-file", "secret.txt", "-o", "out.png"}, temp.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vitrelle-render: cannot read the text file \"secret.txt\": Permission denied\n");
}

// A stream without end (a FIFO here, /dev/zero in use) costs what the limit allows, not what the
// stream holds: measured against a run that reads a short text, in the same build.
TEST_F(TextInputTest, AStreamFarOverTheLimitCostsNoMoreThanTheLimit)
{
    SaveBytes(temp / "short.txt", 100, '\xFF');
    const CRun baseline = RunRender({"--text-file", "short.txt", "-o", "out.png"}, temp.Path());
    ASSERT_EQ(baseline.status, 2) << baseline.err;

    MakeFifo(temp.Path());
    test::CFifoFeeder feeder(temp / "fifo", 8 * kLimit);
    const CRun run = RunRender({"--text-file", "fifo", "-o", "out.png"}, temp.Path());
    feeder.Stop();

    EXPECT_EQ(run.status, 1) << run.err;
    const long limitKiB = long(kLimit / 1024);
    EXPECT_LT(run.peakKiB, baseline.peakKiB + 6 * limitKiB)
        << "baseline " << baseline.peakKiB << " KiB; the stream held " << 8 * limitKiB << " KiB";
    std::printf("peak RSS: short text %ld KiB, stream of %ld KiB %ld KiB\n", baseline.peakKiB, 8 * limitKiB,
                run.peakKiB);
}

}  // namespace
}  // namespace vitrelle
