// SPDX-License-Identifier: MIT
// What `-o` and `--export-profiles` do to what is already at the path they are given.
#include "run_render.h"
#include "support/png_read.h"
#include "support/file_kinds.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

using test::TreeNames;

// Decodes the file's bytes instead of only checking that the path exists, so the "old image" text
// that some cases put there first cannot pass for a result.
bool HoldsPng(const fs::path& path)
{
    const std::string bytes = test::ReadText(path);
    return test::DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).has_value();
}

// Type and permission bits together, so one comparison covers both: a regular file nobody may
// write is S_IFREG | 0444. A path that cannot be examined gives 0, which passes none of the
// S_IS... checks below, so a missing file fails them.
mode_t ModeOf(const fs::path& path)
{
    // lstat does not follow a link at the path itself: the answer is about what stands there, not
    // about what it leads to.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// 251 + 4 = 255 bytes, the longest file name common Linux file systems take. A writer that made a
// temporary file beside the output by adding to this name would go over the limit and fail.
const std::string kLongName = std::string(251, 'n') + ".png";

// One row of the table below: make() prepares the folder, args are run in it, and the remaining
// fields are compared with the outcome. The two callbacks are plain function pointers, so their
// lambdas cannot capture anything and get the folder as an argument.
struct COutputCase {
    const char* label;
    bool (*make)(const fs::path& folder);  // false: cannot be made here (a device node without root)
    // Paths in here are relative and resolve in the test's folder, which is the run's working
    // folder.
    std::vector<std::string> args;
    int status;
    // Compared for equality, so an empty string also demands that a successful run prints no
    // warning.
    std::string error;                      // the whole of standard error
    void (*check)(const fs::path& folder);  // what is left at the path
    // Compared element by element, so the order counts: entries below a subfolder carry its name
    // and follow it, as in "real", "real/target.png".
    std::vector<std::string> names;         // everything in the folder afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the label in its messages instead
// of a dump of the struct's bytes.
void PrintTo(const COutputCase& c, std::ostream* os)
{
    *os << c.label;
}

// The rows copy kLongName while the file's globals are initialised, in order of definition, so
// that constant has to stay above this table. Character devices 1,3 and 1,7 are Linux's null and
// full devices; the second fails each write with ENOSPC, hence the "No space left on device" text.
// Opening a FIFO for writing normally blocks until somebody reads it; the row without a reader
// expects an error instead.
const COutputCase kOutputCases[] = {
    {"ReadOnlyFileKeepsItsMode",
     [](const fs::path& f) {
         test::WriteText(f / "out.png", "old image");
         // The mode is changed after the text is written: without root, a 0444 file could not be
         // opened for writing any more.
         return ::chmod((f / "out.png").c_str(), 0444) == 0;
     },
     {"Hi", "-o", "out.png"},
     0,
     "",
     [](const fs::path& f) {
         EXPECT_TRUE(HoldsPng(f / "out.png"));
         // The whole mode is compared, so a new file with default permissions put in place of the
         // old one would fail here.
         EXPECT_EQ(ModeOf(f / "out.png"), S_IFREG | 0444);
     },
     {"out.png"}},
    {"LinkStaysALink",
     [](const fs::path& f) {
         fs::create_directory(f / "real");
         test::WriteText(f / "real" / "target.png", "old image");
         // A relative link target is resolved from the folder that holds the link, so this leads
         // to real/target.png beside it.
         fs::create_symlink("real/target.png", f / "out.png");
         return true;
     },
     {"Hi", "-o", "out.png"},
     0,
     "",
     [](const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f / "out.png"));
         // The target is read by its own path, which shows that the image went through the link
         // and replaced the old text there.
         EXPECT_TRUE(HoldsPng(f / "real" / "target.png"));
     },
     {"out.png", "real", "real/target.png"}},
    {"DanglingLinkGetsItsTarget",
     [](const fs::path& f) {
         fs::create_directory(f / "real");
         // Only the folder "real" exists; the file the link names does not, and the run has to
         // create it there.
         fs::create_symlink("real/new.png", f / "out.png");
         return true;
     },
     {"Hi", "-o", "out.png"},
     0,
     "",
     [](const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f / "out.png"));
         EXPECT_TRUE(HoldsPng(f / "real" / "new.png"));
     },
     {"out.png", "real", "real/new.png"}},
    {"LongestName",
     [](const fs::path&) { return true; },
     {"Hi", "-o", kLongName},
     0,
     "",
     [](const fs::path& f) { EXPECT_TRUE(HoldsPng(f / kLongName)); },
     {kLongName}},
    {"FolderIsRefused",
     [](const fs::path& f) { return fs::create_directory(f / "out.png"); },
     {"Hi", "-o", "out.png"},
     1,
     "vitrelle-render: cannot write \"out.png\": it is a folder\n",
     [](const fs::path& f) { EXPECT_TRUE(fs::is_directory(f / "out.png")); },
     {"out.png"}},
    {"FifoNobodyReadsIsAnError",
     [](const fs::path& f) { return ::mkfifo((f / "out.png").c_str(), 0600) == 0; },
     {"Hi", "-o", "out.png"},
     1,
     "vitrelle-render: cannot write \"out.png\": no process is reading the FIFO\n",
     [](const fs::path& f) { EXPECT_TRUE(S_ISFIFO(ModeOf(f / "out.png"))); },
     {"out.png"}},
    {"SocketIsRefused",
     [](const fs::path& f) { return test::MakeSocket(f / "out.png"); },
     {"Hi", "-o", "out.png"},
     1,
     "vitrelle-render: cannot write \"out.png\": it is a socket, which cannot be opened as a file\n",
     [](const fs::path& f) { EXPECT_TRUE(S_ISSOCK(ModeOf(f / "out.png"))); },
     {"out.png"}},
    {"NullDeviceTakesTheImage",
     [](const fs::path& f) { return test::MakeDevice(f / "null", S_IFCHR, 1, 3); },
     {"Hi", "-o", "null"},
     0,
     "",
     [](const fs::path& f) { EXPECT_TRUE(S_ISCHR(ModeOf(f / "null"))); },
     {"null"}},
    {"FullDeviceIsAnError",
     [](const fs::path& f) { return test::MakeDevice(f / "full", S_IFCHR, 1, 7); },
     {"Hi", "-o", "full"},
     1,
     "vitrelle-render: cannot write \"full\": No space left on device\n",
     [](const fs::path& f) { EXPECT_TRUE(S_ISCHR(ModeOf(f / "full"))); },
     {"full"}},
    {"ExportOntoALinkKeepsTheLink",
     [](const fs::path& f) {
         fs::create_directory(f / "real");
         test::WriteText(f / "real" / "all.vitrprof", "old export");
         fs::create_symlink("real/all.vitrprof", f / "all.vitrprof");
         return true;
     },
     {"--export-profiles", "all.vitrprof"},
     0,
     "",
     [](const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f / "all.vitrprof"));
         // Any content but the old text will do: this case is about where the export lands, not
         // about its format.
         EXPECT_NE(test::ReadText(f / "real" / "all.vitrprof"), "old export");
     },
     {"all.vitrprof", "real", "real/all.vitrprof"}},
};

// Each test has a settings store of its own (holding one profile), outside the output folder.
class OutputPathTest : public ::testing::Test {
protected:
    // Runs before each test body, so the render program, which inherits the environment, finds the
    // test's store and not the user's.
    void SetUp() override
    {
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the value is copied first.
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        savedXdg = saved ? std::optional<std::string>(saved) : std::nullopt;
        setenv("XDG_CONFIG_HOME", store.Path().c_str(), 1);
        // Gives the export case something to export. The run works in the store's folder, so it
        // leaves nothing in the output folder. When this assertion fails, GoogleTest skips the
        // test body but still calls TearDown.
        ASSERT_EQ(RunRender({"--size", "11", "--save-profile", "one"}, store.Path()).status, 0);
    }
    void TearDown() override
    {
        // An empty optional means the variable was not set at all, which differs from set but
        // empty, so it is removed again and not set to "".
        if (savedXdg)
            setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Apart from the folder below because the tests compare that one's complete contents, where a
    // store would show up as extra entries.
    test::CTempFolder store{"vitrelle-output-store"};
    test::CTempFolder folder{"vitrelle-output-paths"};
    std::optional<std::string> savedXdg;
};

// Takes the parameter through WithParamInterface because OutputPathTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class OutputCaseTest : public OutputPathTest, public ::testing::WithParamInterface<COutputCase> {};

TEST_P(OutputCaseTest, LeavesWhatIsThereOfTheSameKind)
{
    const COutputCase& c = GetParam();
    // This has to come before the run, since the file it makes is what the run meets. A false
    // result skips the case and does not fail it, so an ordinary user can still run the suite.
    if (!c.make(folder.Path()))
        GTEST_SKIP() << "cannot make this kind of file here (device nodes need root)";
    const CRun run = RunRender(c.args, folder.Path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.error);
    c.check(folder.Path());
    // The tree is listed last and in full, which also catches a leftover beside the output that
    // the case's own check does not look at.
    EXPECT_EQ(TreeNames(folder.Path()), c.names) << "nothing else is created, no temporary file is left";
}

// The labels become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Paths, OutputCaseTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OutputPathTest, AFifoWithAReaderReceivesThePng)
{
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader has to be there before the run starts: a FIFO nobody reads is an error, as the
    // FifoNobodyReadsIsAnError row expects.
    test::CFifoReader reader(fifo);
    ASSERT_TRUE(reader.Ok());
    const CRun run = RunRender({"--size", "200", "A FIFO", "-o", "fifo"}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Collected after the run has ended, so what is decoded is the whole of what it wrote.
    const std::string& bytes = reader.Finish();
    EXPECT_TRUE(test::DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).has_value());
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(TreeNames(folder.Path()), std::vector<std::string>{"fifo"});
}

// The process's own standard output, named through /proc or through a link of the user's, carries
// the PNG (here the pipe the test reads), and the link stays.
TEST_F(OutputPathTest, StandardOutputByNameCarriesThePng)
{
    // /proc/self is resolved by the process that follows the link, so although the test makes it,
    // it leads to the render program's own standard output.
    fs::create_symlink("/proc/self/fd/1", folder / "stdout-link");
    // The link is there in both passes, including the one that does not use it, so the listing
    // below expects it each time.
    for (const char* name : {"/proc/self/fd/1", "stdout-link"}) {
        SCOPED_TRACE(name);
        const CRun run = RunRender({"Piped", "-o", name}, folder.Path());
        EXPECT_EQ(run.status, 0) << run.err;
        // The image is taken from the captured standard output, since neither name stands for a
        // regular file that could be read afterwards.
        EXPECT_TRUE(test::DecodePng(std::vector<std::uint8_t>(run.out.begin(), run.out.end())).has_value());
        EXPECT_TRUE(fs::is_symlink(folder / "stdout-link"));
        EXPECT_EQ(TreeNames(folder.Path()), std::vector<std::string>{"stdout-link"});
    }
}

// The help, the version and the profile listings go to standard output: when it cannot take
// them (a full disk here), the run fails with the system's reason, as an image that cannot be
// written does.
TEST_F(OutputPathTest, StandardOutputThatCannotBeWrittenIsAnError)
{
    if (!test::MakeDevice(folder.Path() / "full", S_IFCHR, 1, 7))
        GTEST_SKIP() << "making a device node needs root";
    for (const char* option : {"--version", "--help", "--list-profiles"}) {
        // Goes through a shell because standard output has to be the device itself, while
        // RunRender captures it. VITRELLE_RENDER is a string literal joined to its neighbours by
        // the preprocessor macro, and the single quotes keep paths with spaces in one piece. Each
        // pass truncates "err", so no message is left over from the one before.
        const std::string command =
            "cd '" + folder.Path().string() + "' && '" VITRELLE_RENDER "' " + option + " > full 2> err";
        // system() returns a wait status, not an exit code: only after WIFEXITED holds does
        // WEXITSTATUS mean anything.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << option;
        EXPECT_EQ(WEXITSTATUS(status), 1) << option;
        EXPECT_EQ(test::ReadText(folder.Path() / "err"),
                  "vitrelle-render: cannot write to standard output: No space left on device\n")
            << option;
    }
}

}  // namespace
}  // namespace vitrelle
