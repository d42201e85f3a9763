// SPDX-License-Identifier: MIT
#include "io/output_file.h"
#include "support/file_kinds.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

using test::ReadText;
using test::TreeNames;
using test::WriteText;

// Runs WriteOutputFile against what can already lie at an output path: regular files, links,
// FIFOs, devices, folders, sockets and open descriptors. The tests set up their own temporary
// folder, do the write, then check the returned string, where empty means success and anything
// else is the reason for failure. They go on to compare contents, file type or mode, and the full
// folder listing, in which a leftover temporary file would show up. Case tables drive the
// parameterised tests, and the last test covers ReplaceFileAtomically, which treats links and
// FIFOs differently.
const std::vector<std::uint8_t> kBytes = {'n', 'e', 'w', ' ', 'i', 'm', 'a', 'g', 'e'};
const std::string kText(kBytes.begin(), kBytes.end());

// More than a pipe holds, so a FIFO's writer has to wait for its reader in between.
std::vector<std::uint8_t> LargeBytes()
{
    std::vector<std::uint8_t> bytes(300000);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 256 is 1793 mod 256 = 1. A lost, doubled or swapped block therefore changes the data.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Uses lstat, so a link is reported as a link and not as its target. On failure the result is 0,
// which carries no file type and so fails every type check made on it.
mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

mode_t Umask()
{
    // The mask can only be read by setting another one, so it is 0 for a moment and then put back.
    // It belongs to the whole process: a file created by another thread in between would get
    // unmasked permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class OutputFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test and every case starts
    // with its own folder.
    test::CTempFolder temp{"vitrelle-output"};
};

struct CRegularCase {
    const char* label;
    int mode;            // of the existing file; -1: there is none
    bool givenToNobody;  // the existing file belongs to uid and gid 65534 (root only)
};

// GoogleTest finds this overload through the argument's type and prints the label in its messages;
// without it a failing case would be shown as raw bytes.
void PrintTo(const CRegularCase& c, std::ostream* os)
{
    *os << c.label;
}

class RegularFileTest : public OutputFileTest, public ::testing::WithParamInterface<CRegularCase> {};

TEST_P(RegularFileTest, IsReplacedWithTheNewBytesAndKeepsItsMode)
{
    const CRegularCase& c = GetParam();
    if (c.givenToNobody && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    const fs::path out = temp / "out.png";
    if (c.mode >= 0) {
        WriteText(out, "old image");
        // The mode is set by chmod because a mode given at creation would be narrowed by the
        // umask. With 0444 an ordinary user cannot open the old file for writing, yet the write
        // must still succeed.
        ASSERT_EQ(::chmod(out.c_str(), mode_t(c.mode)), 0);
        if (c.givenToNobody) {
            ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        }
    }
    ASSERT_EQ(WriteOutputFile(out.string(), kBytes), "");
    EXPECT_EQ(ReadText(out), kText);
    // A new file gets the usual creation mode: with a umask of 022, 0666 & ~022 is 0644. An
    // existing file must keep its own mode, whatever the umask.
    const mode_t expected = c.mode >= 0 ? mode_t(c.mode) : (0666 & ~Umask());
    EXPECT_EQ(ModeOf(out), S_IFREG | expected);
    if (c.givenToNobody) {
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(TreeNames(temp.Path()), std::vector<std::string>{"out.png"});
}

const CRegularCase kRegularCases[] = {
    {"NewFile", -1, false},   {"ReadOnly", 0444, false},   {"GroupReadable", 0640, false},
    {"Private", 0600, false}, {"Executable", 0755, false}, {"OwnedByAnotherUser", 0640, true},
};

// The labels become part of the test names, so they must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, RegularFileTest, ::testing::ValuesIn(kRegularCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct CLink {
    const char* at;    // the link's path in the test folder
    const char* text;  // what it points to; a leading '@' stands for the test folder
};

struct CLinkCase {
    const char* label;
    std::vector<CLink> links;  // the first one is written to
    const char* target;        // the file the chain ends at
    bool targetExists;
};

void PrintTo(const CLinkCase& c, std::ostream* os)
{
    *os << c.label;
}

class LinkTest : public OutputFileTest, public ::testing::WithParamInterface<CLinkCase> {
protected:
    // The folder's path is known only at run time, so the table marks it with '@':
    // "@/real/target.png" becomes the folder's path followed by "/real/target.png". Other texts
    // are used unchanged and give relative links.
    std::string LinkText(const char* text) const
    {
        return text[0] == '@' ? temp.Path().string() + (text + 1) : std::string(text);
    }
};

TEST_P(LinkTest, TheLinkStaysAndItsTargetGetsTheBytes)
{
    const CLinkCase& c = GetParam();
    fs::create_directories(temp / "real");
    fs::create_directories(temp / "links");
    const fs::path target = temp / c.target;
    if (c.targetExists) {
        WriteText(target, "old image");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    }
    // symlink does not look at its target, so the order of creation is free: in the Chain case
    // out.png is made before the links/mid.png it points to.
    for (const CLink& link : c.links)
        fs::create_symlink(LinkText(link.text), temp / link.at);
    // Taken after the links are made and before the write, so any difference later comes from
    // WriteOutputFile alone.
    const std::vector<std::string> before = TreeNames(temp.Path());

    ASSERT_EQ(WriteOutputFile((temp / c.links.front().at).string(), kBytes), "");
    // Every link of the chain is checked, not just the first, and its text must be unchanged: a
    // link rewritten to point straight at the target would fail here.
    for (const CLink& link : c.links) {
        SCOPED_TRACE(link.at);
        ASSERT_TRUE(fs::is_symlink(temp / link.at));
        EXPECT_EQ(fs::read_symlink(temp / link.at).string(), LinkText(link.text));
    }
    EXPECT_EQ(ReadText(target), kText);
    EXPECT_EQ(ModeOf(target), S_IFREG | (c.targetExists ? 0640 : (0666 & ~Umask())));
    std::vector<std::string> expected = before;
    // A dangling link's target is created by the write, so its name is added. The lists are
    // compared position by position, which is why the order has to be restored by sorting.
    if (!c.targetExists) {
        expected.push_back(c.target);
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(TreeNames(temp.Path()), expected) << "only the target changed; no temporary file is left";
}

// A relative link text counts from the folder that holds the link, not from the working directory:
// "../real/target.png" inside links leads to real/target.png in the test folder.
const CLinkCase kLinkCases[] = {
    {"Relative", {{"out.png", "real/target.png"}}, "real/target.png", true},
    {"Absolute", {{"out.png", "@/real/target.png"}}, "real/target.png", true},
    {"Chain", {{"out.png", "links/mid.png"}, {"links/mid.png", "../real/target.png"}}, "real/target.png", true},
    {"FromAnotherFolder", {{"links/out.png", "../real/target.png"}}, "real/target.png", true},
    {"Dangling", {{"out.png", "real/new.png"}}, "real/new.png", false},
    {"DanglingChain", {{"out.png", "links/mid.png"}, {"links/mid.png", "@/real/new.png"}}, "real/new.png", false},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OutputFileTest, ALoopOfLinksIsRefusedAndLeftAsItWas)
{
    fs::create_symlink("b", temp / "a");
    fs::create_symlink("a", temp / "b");
    // This is the system's message for ELOOP, so the test relies on the C library's English
    // wording.
    EXPECT_EQ(WriteOutputFile((temp / "a").string(), kBytes), "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(temp / "a"));
    EXPECT_TRUE(fs::is_symlink(temp / "b"));
    // The extra parentheses keep the macro from splitting the braced list at its comma into
    // separate arguments.
    EXPECT_EQ(TreeNames(temp.Path()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(OutputFileTest, AFifoWithAReaderReceivesTheBytesAndStaysAFifo)
{
    const fs::path fifo = temp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::uint8_t> bytes = LargeBytes();
    // The reader has to be there before the write, since a FIFO without one is reported as an
    // error.
    test::CFifoReader reader(fifo);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(WriteOutputFile(fifo.string(), bytes), "");
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes twice.
    EXPECT_TRUE(reader.Finish() == std::string(bytes.begin(), bytes.end())) << "the bytes came through whole";
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(TreeNames(temp.Path()), std::vector<std::string>{"fifo"});
}

// A plain open of a FIFO for writing blocks until a reader appears, so a regression here would
// show as a hanging test and not as a failed check. The link must give the same answer as the FIFO
// itself.
TEST_F(OutputFileTest, AFifoNobodyReadsIsAnErrorNotAWait)
{
    const fs::path fifo = temp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("fifo", temp / "link");
    for (const char* name : {"fifo", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteOutputFile((temp / name).string(), kBytes), "no process is reading the FIFO");
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_TRUE(fs::is_symlink(temp / "link"));
    EXPECT_EQ(TreeNames(temp.Path()), (std::vector<std::string>{"fifo", "link"}));
}

struct CDeviceCase {
    const char* label;
    unsigned minor;  // of major 1: 3 works as /dev/null, 7 as /dev/full
    const char* error;
};

void PrintTo(const CDeviceCase& c, std::ostream* os)
{
    *os << c.label;
}

class DeviceTest : public OutputFileTest, public ::testing::WithParamInterface<CDeviceCase> {};

TEST_P(DeviceTest, IsWrittenIntoAndStaysADevice)
{
    const CDeviceCase& c = GetParam();
    const fs::path device = temp / "device";
    // The node is made in the test folder, so a write that wrongly replaced it would destroy only
    // this node and not the system's own device.
    if (!test::MakeDevice(device, S_IFCHR, 1, c.minor))
        GTEST_SKIP() << "making a device node needs root";
    fs::create_symlink("device", temp / "link");
    for (const char* name : {"device", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteOutputFile((temp / name).string(), LargeBytes()), c.error);
        struct stat st {};
        ASSERT_EQ(::lstat(device.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        // The type alone would not reveal a different character device put in its place, so the
        // device number is compared too.
        EXPECT_EQ(st.st_rdev, makedev(1, c.minor));
    }
    EXPECT_TRUE(fs::is_symlink(temp / "link"));
    EXPECT_EQ(TreeNames(temp.Path()), (std::vector<std::string>{"device", "link"}));
}

const CDeviceCase kDeviceCases[] = {
    {"Null", 3, ""},
    {"Full", 7, "No space left on device"},
};

INSTANTIATE_TEST_SUITE_P(Devices, DeviceTest, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct CRefusedCase {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // path as their argument.
    bool (*make)(const fs::path& at);  // false: cannot be made here (a block device without root)
    const char* error;
};

void PrintTo(const CRefusedCase& c, std::ostream* os)
{
    *os << c.label;
}

class RefusedTest : public OutputFileTest, public ::testing::WithParamInterface<CRefusedCase> {};

TEST_P(RefusedTest, NothingIsWrittenOrCreated)
{
    const CRefusedCase& c = GetParam();
    const fs::path at = temp / "at";
    if (!c.make(at))
        GTEST_SKIP() << "cannot make this kind of file here";
    fs::create_symlink("at", temp / "link");
    // Only the type bits are kept, as the check is that the object is still of the same kind; its
    // permissions are not compared.
    const mode_t type = ModeOf(at) & S_IFMT;
    const std::vector<std::string> before = TreeNames(temp.Path());
    for (const char* name : {"at", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteOutputFile((temp / name).string(), kBytes), c.error);
        EXPECT_EQ(ModeOf(at) & S_IFMT, type);
        EXPECT_EQ(TreeNames(temp.Path()), before);
    }
}

const CRefusedCase kRefusedCases[] = {
    {"Folder", [](const fs::path& at) { return fs::create_directory(at); }, "it is a folder"},
    {"Socket", [](const fs::path& at) { return test::MakeSocket(at); },
     "it is a socket, which cannot be opened as a file"},
    // Loop device 200 is not expected to exist; the node is refused before anything opens it.
    {"BlockDevice", [](const fs::path& at) { return test::MakeDevice(at, S_IFBLK, 7, 200); },
     "it is a block device; an image is not written onto a disk"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct CNameCase {
    // Length of the whole name including ".png", so it must be at least 4: 255 gives 251 times 'n'
    // plus the 4 bytes of the ending.
    std::size_t length;
    bool exists;
};

void PrintTo(const CNameCase& c, std::ostream* os)
{
    *os << c.length << (c.exists ? " bytes, existing" : " bytes, new");
}

class LongNameTest : public OutputFileTest, public ::testing::WithParamInterface<CNameCase> {};

// Any name the file system takes works: the temporary name never gets longer than 255 bytes.
TEST_P(LongNameTest, IsWritten)
{
    const CNameCase& c = GetParam();
    std::string name(c.length - 4, 'n');
    name += ".png";
    const fs::path out = temp / name;
    if (c.exists)
        WriteText(out, "old image");
    ASSERT_EQ(WriteOutputFile(out.string(), kBytes), "");
    EXPECT_EQ(ReadText(out), kText);
    EXPECT_EQ(TreeNames(temp.Path()), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNameTest,
                         ::testing::Values(CNameCase{200, false}, CNameCase{247, true}, CNameCase{248, false},
                                           CNameCase{251, true}, CNameCase{255, false}, CNameCase{255, true}),
                         [](const auto& info) {
                             // Length 255 occurs twice in the list, so the suffix is needed to
                             // keep the test names unique.
                             return std::to_string(info.param.length) + (info.param.exists ? "Existing" : "New");
                         });

// /dev/fd/N and /proc/self/fd/N write to the descriptor the program holds, as the shell does:
// at its offset and in its append mode, never replacing the file behind it.
TEST_F(OutputFileTest, ADescriptorNameWritesToThatDescriptor)
{
    const fs::path log = temp / "log";
    WriteText(log, "head:");
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);

    // Nobody reads the pipe yet, but the 9 bytes fit into its buffer, so the second write returns
    // without waiting for a reader.
    EXPECT_EQ(WriteOutputFile("/proc/self/fd/" + std::to_string(appending), kBytes), "");
    EXPECT_EQ(WriteOutputFile("/dev/fd/" + std::to_string(pipeFds[1]), kBytes), "");
    ::close(appending);
    ::close(pipeFds[1]);

    EXPECT_EQ(ReadText(log), "head:" + kText);
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    // Putting a new file in place of the log would give the name another inode, even if the
    // contents were right.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written into";
    char buffer[64] = {};
    // The write end is closed by now, so if nothing had arrived this read would return 0 and not
    // block.
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    // A failed read returns -1, which would become a huge length if it were converted unchecked.
    EXPECT_EQ(std::string(buffer, n > 0 ? std::size_t(n) : 0), kText);
    EXPECT_EQ(TreeNames(temp.Path()), std::vector<std::string>{"log"});
}

// A write that fails half-way (here the file size limit, as a full disk would) leaves the old
// file as it was and no temporary file.
TEST_F(OutputFileTest, AFailedWriteKeepsTheOldFile)
{
    const fs::path out = temp / "out.png";
    WriteText(out, "old image");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, so
    // this has to come before the limit is lowered.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, because without it an unprivileged
    // process could not raise the soft one again.
    const rlimit small{4096, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked after the limit is lifted, since the limit holds
    // for the whole process and would also hit test output sent to a file.
    const std::string error = WriteOutputFile(out.string(), LargeBytes());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(ReadText(out), "old image");
    EXPECT_EQ(TreeNames(temp.Path()), std::vector<std::string>{"out.png"});
}

// The program's own fixed names are replaced whatever lies there, and never followed.
TEST_F(OutputFileTest, AFixedNameOfOursIsReplacedNeverFollowed)
{
    WriteText(temp / "elsewhere", "not ours");
    fs::create_symlink(temp / "elsewhere", temp / "link.png");
    ASSERT_EQ(::mkfifo((temp / "fifo.png").c_str(), 0600), 0);
    for (const char* name : {"link.png", "fifo.png"}) {
        SCOPED_TRACE(name);
        // No one reads the FIFO, so success means its name was taken over without writing into it.
        // The following check uses lstat, so a link left in place would fail it.
        ASSERT_EQ(ReplaceFileAtomically((temp / name).string(), kBytes), "");
        EXPECT_TRUE(S_ISREG(ModeOf(temp / name)));
        EXPECT_EQ(ReadText(temp / name), kText);
    }
    EXPECT_EQ(ReadText(temp / "elsewhere"), "not ours");
    EXPECT_EQ(TreeNames(temp.Path()), (std::vector<std::string>{"elsewhere", "fifo.png", "link.png"}));
}

}  // namespace
}  // namespace vitrelle
