// SPDX-License-Identifier: MIT
#include "bootstrapper_fixture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace pakrun::test {
namespace {

constexpr std::size_t kMiB = 1 << 20;

struct CRunCase {
    const char* label;
    std::size_t packageSize;
    const char* installerName;
    const char* packageName;
    const char* folder;
    const char* tmpdirSuffix;  // appended to TMPDIR: a trailing "/" must not double
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CRunCase& c, std::ostream* os)
{
    *os << c.label;
}

// The longest names a file system takes: 255 bytes, here also in three-byte characters.
const std::string kLongestFolder(255, 'f');
const std::string kLongestInstaller = std::string(251, 'i') + ".run";
std::string Repeated(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}
const std::string kLongestPackage = Repeated("名", 85);

const CRunCase kRunCases[] = {
    {"Small", 1000, "setup.sh", "product.msi", "{6F1C2E0A-3B4D-4E5F-8A9B-0C1D2E3F4A5B}", ""},
    {"EmptyPackage", 0, "setup.sh", "product.msi", "{6F1C2E0A-3B4D-4E5F-8A9B-0C1D2E3F4A5B}", ""},
    {"SeveralChunks", 2 * kMiB + 3, "setup.sh", "product.msi", "folder", ""},
    {"JapaneseNamesAndTrailingSlash", 5000, "セットアップ.sh", "パッケージ 1\\x.msi", "ヴィトレル セットアップ", "/"},
    {"NamesOfTheLongestLength", 1000, kLongestInstaller.c_str(), kLongestPackage.c_str(), kLongestFolder.c_str(), ""},
};

class PakrunRun : public CBootstrapperTest, public ::testing::WithParamInterface<CRunCase> {};

// The whole road: extraction with times and modes, the installer started in its folder with no
// arguments, then nothing left behind.
TEST_P(PakrunRun, RunsTheInstallerInItsFolderAndLeavesNothing)
{
    const CRunCase& c = GetParam();
    CPayload payload;
    payload.package = PatternBytes(c.packageSize, 7);
    payload.installerName = c.installerName;
    payload.packageName = c.packageName;
    payload.folder = c.folder;
    const fs::path boot = Pack(payload);

    const CProcessResult run = Run(boot, {{"TMPDIR", folder_.Tmp().string() + c.tmpdirSuffix}});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{});
    EXPECT_EQ(Recorded("cwd"), (fs::canonical(folder_.Tmp()) / c.folder).string());
    EXPECT_EQ(Recorded("argc"), "0");
    EXPECT_EQ(Recorded("argv0"), folder_.Tmp().string() + "/" + c.folder + "/" + c.installerName);
    EXPECT_EQ(Recorded("folder-mode"), "700");

    const fs::path seen = folder_.Rec() / "seen";
    std::vector<std::string> carried{c.installerName, c.packageName};
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(List(seen), carried);
    EXPECT_EQ(ReadFile(seen / c.installerName), payload.installer);
    EXPECT_EQ(ReadFile(seen / c.packageName), payload.package);
    EXPECT_EQ(Modified(seen / c.installerName).tv_sec, 981173106);
    EXPECT_EQ(Modified(seen / c.installerName).tv_nsec, 123456700);
    EXPECT_EQ(Modified(seen / c.packageName).tv_sec, 1700000000);
    EXPECT_EQ(Modified(seen / c.packageName).tv_nsec, 999999900);
    EXPECT_EQ(fs::status(seen / c.installerName).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunRun, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.label); });

class PakrunEnd : public CBootstrapperTest {};

TEST_F(PakrunEnd, InstallerLeavingAFileKeepsTheFolder)
{
    CPayload payload;
    payload.installer = RecordingInstaller("echo log > leftover.log\n");
    const CProcessResult run = Run(Pack(payload));

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{payload.folder});
    EXPECT_EQ(List(Extraction(payload)), std::vector<std::string>{"leftover.log"});
}

TEST_F(PakrunEnd, FailedLaunchKeepsBothFiles)
{
    CPayload payload;
    payload.installer = "#!/nonexistent/interpreter\n";
    const CProcessResult run = Run(Pack(payload));

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ヴィトレル: インストーラーを起動できません。\n");
    EXPECT_EQ(ReadFile(Extraction(payload) / "setup.sh"), payload.installer);
    EXPECT_EQ(ReadFile(Extraction(payload) / "product.msi"), payload.package);
}

TEST_F(PakrunEnd, DocumentIsHandedToXdgOpenAndKept)
{
    const fs::path bin = folder_.Root() / "bin";
    fs::create_directory(bin);
    WriteFile(bin / "xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd -P)\" > \"$PAKRUN_TEST_RECORD/xdg-open\"\n",
              fs::perms(0755));
    CPayload payload;
    payload.installer = std::string("MZ\x90\0not for this system", 22);
    payload.installerName = "setup.exe";

    const CProcessResult run = Run(Pack(payload), {{"PATH", bin.string()}});
    WaitForOrphans();

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::string folder = (fs::canonical(folder_.Tmp()) / payload.folder).string();
    EXPECT_EQ(ReadFile(folder_.Rec() / "xdg-open"),
              "1\n" + (Extraction(payload) / "setup.exe").string() + "\n" + folder + "\n");
    EXPECT_EQ(List(Extraction(payload)), (std::vector<std::string>{"product.msi", "setup.exe"}));
}

TEST_F(PakrunEnd, MissingXdgOpenIsAFailedLaunch)
{
    const fs::path bin = folder_.Root() / "empty-bin";
    fs::create_directory(bin);
    CPayload payload;
    payload.installer = "plain text, no program";

    const CProcessResult run = Run(Pack(payload), {{"PATH", bin.string()}});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ヴィトレル: インストーラーを起動できません。\n");
    EXPECT_EQ(List(Extraction(payload)), (std::vector<std::string>{"product.msi", "setup.sh"}));
}

TEST_F(PakrunEnd, BareProgramHasNoAnchorAndCreatesNothing)
{
    const CProcessResult run = Run(kPakrun);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "アンカーがありません。\n");
    EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{});
}

TEST_F(PakrunEnd, RelativeTmpdirIsNoTemporaryFolder)
{
    const CProcessResult run = Run(Pack(CPayload()), {{"TMPDIR", "relative/tmp"}});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "テンポラリフォルダのパス名を取得できません。\n");
}

// An installer said to run past the end of the file: the first chunk is written, the
// second cannot be read, and what was written stays.
TEST_F(PakrunEnd, ShortReadKeepsThePartialFile)
{
    CImage image;
    const std::string bulk = PatternBytes(kMiB + kMiB / 2, 3);
    CPlaced placed;
    placed.installerOffset = image.Append(bulk);
    placed.installerSize = static_cast<std::uint32_t>(3 * kMiB);
    placed.packageOffset = placed.installerOffset;
    image.PadTo(128);
    CAnchorFields anchor = AnchorFor(placed);
    anchor.caption = u"ヴィトレル";
    image.Append(AnchorBytes(anchor));
    image.Write(folder_.In() / "boot");

    const CProcessResult run = Run(folder_.In() / "boot");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ヴィトレル: インストールファイルを読み取れません。\n");
    EXPECT_EQ(List(folder_.Tmp() / "folder"), std::vector<std::string>{"setup.sh"});
    EXPECT_EQ(ReadFile(folder_.Tmp() / "folder" / "setup.sh"), bulk.substr(0, kMiB));
}

// A file-size limit makes the package's writes fail part way.
TEST_F(PakrunEnd, FailedWriteKeepsThePartialFile)
{
    CPayload payload;
    payload.package = PatternBytes(3 * kMiB, 5);
    const fs::path boot = Pack(payload);
    CProcessLaunch launch{{boot.string()},
                          {{"TMPDIR", folder_.Tmp().string()}, {"PAKRUN_TEST_RECORD", folder_.Rec().string()}},
                          kMiB + kMiB / 2,
                          folder_.Out()};

    const CProcessResult run = RunProcess(launch);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ヴィトレル: テンポラリファイルに書き込めません。\n");
    EXPECT_EQ(ReadFile(Extraction(payload) / "setup.sh"), payload.installer);
    EXPECT_EQ(ReadFile(Extraction(payload) / "product.msi"), payload.package.substr(0, kMiB + kMiB / 2));
    EXPECT_FALSE(fs::exists(folder_.Rec() / "cwd"));
}

}  // namespace
}  // namespace pakrun::test
