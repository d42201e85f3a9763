// SPDX-License-Identifier: MIT
#include "bootstrapper_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace pakrun::test {
namespace {

// Hand-assembled bootstrappers: the real program, the payload, then whatever anchors a case
// writes. expectedFolder is the folder the installer ran in, or empty when nothing may be made.
struct CAnchorCase {
    const char* label;
    // Plain function pointer, so the lambdas capture nothing. It is called when the image already
    // ends on a multiple of 128, so a first Append lands where the search looks.
    void (*writeAnchors)(CImage& image, const CPlaced& placed);
    // Compared with the whole error output. The "Cap: " prefix appears once a candidate's caption
    // could be read, so it also tells how far the reading got.
    const char* expectedErr;
    const char* expectedFolder;
    std::uint64_t padToSize = 0;  // zeros after the anchors up to this file size
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CAnchorCase& c, std::ostream* os)
{
    *os << c.label;
}

CAnchorFields WithFolder(const CPlaced& placed, std::u16string folder)
{
    return AnchorFor(placed, std::move(folder));
}

CAnchorFields WithNames(const CPlaced& placed, std::u16string installer, std::u16string package)
{
    CAnchorFields fields = AnchorFor(placed);
    fields.installer = std::move(installer);
    fields.package = std::move(package);
    return fields;
}

const CAnchorCase kAnchorCases[] = {
    {"Valid", [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(AnchorFor(p))); }, "", "folder"},
    {"Misaligned",
     [](CImage& i, const CPlaced& p) {
         // The image already ends on a multiple of 128, so this moves the anchor 8 bytes past one,
         // where it is not looked for.
         i.PadTo(128, 8);
         i.Append(AnchorBytes(AnchorFor(p)));
     },
     "アンカーがありません。\n", ""},
    {"FirstOfTwoWins",
     [](CImage& i, const CPlaced& p) {
         i.Append(AnchorBytes(WithFolder(p, u"first")));
         // Without this padding the second anchor would be misaligned and no rival to the first.
         i.PadTo(128);
         i.Append(AnchorBytes(WithFolder(p, u"second")));
     },
     "", "first"},
    {"FirstCandidateTakenEvenIfBad",
     [](CImage& i, const CPlaced& p) {
         i.Append(AnchorBytes(WithFolder(p, u"")));
         i.PadTo(128);
         // A sound anchor follows the bad one, so an error shows that the search settles on the
         // first candidate and does not try the next.
         i.Append(AnchorBytes(WithFolder(p, u"second")));
     },
     "Cap: アンカーがありません。\n", ""},
    {"ThirdStringUnterminated",
     [](CImage& i, const CPlaced& p) {
         CAnchorFields fields = AnchorFor(p);
         // Index 2 is the installer name. Nothing follows the anchor, so the string runs to the
         // end of the file.
         fields.unterminated = 2;
         i.Append(AnchorBytes(fields));
     },
     "Cap: アンカーがありません。\n", ""},
    {"EmptyCaption",
     [](CImage& i, const CPlaced& p) {
         CAnchorFields fields = AnchorFor(p);
         fields.caption.clear();
         i.Append(AnchorBytes(fields));
     },
     "アンカーがありません。\n", ""},
    {"FolderDotDot", [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(WithFolder(p, u".."))); },
     "Cap: アンカーがありません。\n", ""},
    {"FolderDot", [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(WithFolder(p, u"."))); },
     "Cap: アンカーがありません。\n", ""},
    {"FolderWithSlash", [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(WithFolder(p, u"a/b"))); },
     "Cap: アンカーがありません。\n", ""},
    {"InstallerClimbsOut",
     [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(WithNames(p, u"../setup.sh", u"product.msi"))); },
     "Cap: アンカーがありません。\n", ""},
    {"PackageAbsolute",
     [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(WithNames(p, u"setup.sh", u"/tmp/product.msi"))); },
     "Cap: アンカーがありません。\n", ""},
    {"TooFarFromTheEnd",
     [](CImage& i, const CPlaced& p) {
         i.Append(AnchorBytes(AnchorFor(p)));
         // An anchor of n bytes at A makes the file A + n + 131072 long, so the searched tail
         // begins no earlier than A + n, past the anchor's start.
         i.Append(std::string(131072, '\0'));
     },
     "アンカーがありません。\n", ""},
    {"FileOfExactlyTheSearchSize", [](CImage& i, const CPlaced& p) { i.Append(AnchorBytes(AnchorFor(p))); }, "",
     "folder", 131072},
};

class PakrunAnchor : public CBootstrapperTest, public ::testing::WithParamInterface<CAnchorCase> {};

TEST_P(PakrunAnchor, TakesOnlyTheAnchorTheRulesAllow)
{
    const CAnchorCase& c = GetParam();
    CImage image;
    const CPlaced placed = PlacePayload(image, CPayload());
    c.writeAnchors(image, placed);
    if (c.padToSize != 0) {
        // Checked first because the subtraction below is unsigned and would wrap.
        if (image.Size() > c.padToSize)
            GTEST_SKIP() << "pakrun is too large in this build for a file of " << c.padToSize << " bytes";
        image.Append(std::string(c.padToSize - image.Size(), '\0'));
    }
    image.Write(folder_.In() / "boot");

    const CProcessResult run = Run(folder_.In() / "boot");

    EXPECT_EQ(run.err, c.expectedErr);
    if (std::string(c.expectedFolder).empty()) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{});
        // A folder named ".." would resolve to the test root, so that is listed as well as the
        // temporary folder.
        EXPECT_EQ(List(folder_.Root()), (std::vector<std::string>{"in", "out", "rec", "tmp"}));
    } else {
        EXPECT_EQ(run.exitCode, 0);
        // Only the temporary folder is made canonical: the extraction folder is already removed,
        // and fs::canonical fails on a missing path.
        EXPECT_EQ(Recorded("cwd"), (fs::canonical(folder_.Tmp()) / c.expectedFolder).string());
        EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunAnchor, ::testing::ValuesIn(kAnchorCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Something already in the shared temporary folder under the extraction folder's name.
struct CHostileCase {
    const char* label;
    void (*plant)(const fs::path& at, const fs::path& outside);
    bool needsRoot;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CHostileCase& c, std::ostream* os)
{
    *os << c.label;
}

void MakeFolder(const fs::path& at, fs::perms perms)
{
    // Permissions are set in a second step because creation is subject to the umask: under 022 a
    // folder asked for as 0777 comes out 0755.
    fs::create_directory(at);
    fs::permissions(at, perms);
}

// In LinkToAPrivateFolder the target has mode 0700 and the right owner, so only the link itself
// can be the reason to refuse. In DanglingLink the target does not exist, so a program that
// followed it could create "made" inside the outside folder.
const CHostileCase kHostileCases[] = {
    {"LinkToAPrivateFolder",
     [](const fs::path& at, const fs::path& outside) { fs::create_directory_symlink(outside, at); }, false},
    {"DanglingLink",
     [](const fs::path& at, const fs::path& outside) { fs::create_directory_symlink(outside / "made", at); }, false},
    {"OpenToGroup", [](const fs::path& at, const fs::path&) { MakeFolder(at, fs::perms(0750)); }, false},
    {"WritableByAll", [](const fs::path& at, const fs::path&) { MakeFolder(at, fs::perms(0777)); }, false},
    {"RegularFile", [](const fs::path& at, const fs::path&) { WriteFile(at, "x", fs::perms(0600)); }, false},
    {"OwnedByAnotherUser",
     [](const fs::path& at, const fs::path&) {
         MakeFolder(at, fs::perms(0700));
         if (::chown(at.c_str(), 65534, 65534) != 0)
             throw std::runtime_error("chown failed");
     },
     true},
};

class PakrunHostileFolder : public CBootstrapperTest, public ::testing::WithParamInterface<CHostileCase> {};

TEST_P(PakrunHostileFolder, IsRefusedAndLeftAlone)
{
    const CHostileCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    CPayload payload;
    const fs::path boot = Pack(payload);
    const fs::path outside = folder_.Root() / "outside";
    MakeFolder(outside, fs::perms(0700));
    c.plant(Extraction(payload), outside);

    const CProcessResult run = Run(boot);

    EXPECT_EQ(run.exitCode, 1);
    // The message names the folder itself, so the run stopped before any file in it.
    EXPECT_EQ(run.err, CannotCreate(payload, Extraction(payload)));
    EXPECT_EQ(List(outside), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder_.Rec() / "cwd"));
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunHostileFolder, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.label); });

class PakrunTargets : public CBootstrapperTest {};

TEST_F(PakrunTargets, ExistingFilesAreReplacedInAReusedFolder)
{
    CPayload payload;
    const fs::path boot = Pack(payload);
    // A folder of the same user with mode 0700 is accepted and reused, unlike the ones in the
    // hostile cases.
    MakeFolder(Extraction(payload), fs::perms(0700));
    WriteFile(Extraction(payload) / "setup.sh", std::string(50000, 'x'), fs::perms(0644));
    // 50000 bytes against a package of 1000: had the old file not been replaced whole, its tail
    // would show in the comparison.
    WriteFile(Extraction(payload) / "product.msi", std::string(50000, 'y'), fs::perms(0644));

    const CProcessResult run = Run(boot);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // Compared through the copies in the record folder, since the extraction folder is gone after
    // a good run.
    EXPECT_EQ(ReadFile(folder_.Rec() / "seen" / "setup.sh"), payload.installer);
    EXPECT_EQ(ReadFile(folder_.Rec() / "seen" / "product.msi"), payload.package);
    EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{});
}

TEST_F(PakrunTargets, LinkInPlaceOfATargetIsNotFollowed)
{
    CPayload payload;
    const fs::path boot = Pack(payload);
    const fs::path victim = folder_.Root() / "victim";
    WriteFile(victim, "precious");
    // The folder itself would be accepted, so the refusal comes from the link at product.msi.
    MakeFolder(Extraction(payload), fs::perms(0700));
    fs::create_symlink(victim, Extraction(payload) / "product.msi");

    const CProcessResult run = Run(boot);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, CannotCreate(payload, Extraction(payload) / "product.msi"));
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_FALSE(fs::exists(folder_.Rec() / "cwd"));
}

// A second copy started while the first one's installer runs must not touch its files.
TEST_F(PakrunTargets, SecondCopyCannotReplaceFilesInUse)
{
    CPayload payload;
    // Only the first installer to run holds on; a second one wrongly started would go straight
    // through, failing the test rather than hanging it.
    payload.installer = RecordingInstaller(
        "if mkdir \"$rec/holding\" 2>/dev/null; then\n"
        "  echo started > \"$rec/started\"\n"
        "  read line < \"$rec/release\"\n"
        "fi\n");
    const fs::path boot = Pack(payload);
    // Both pipes must exist before the start: otherwise the script's echo would create a regular
    // file and the read below would not block.
    ASSERT_EQ(::mkfifo((folder_.Rec() / "started").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder_.Rec() / "release").c_str(), 0600), 0);

    const pid_t first = Start(boot);
    EXPECT_EQ(ReadFile(folder_.Rec() / "started"), "started\n");  // blocks until the installer runs
    // Runs to its end while the first installer still waits on release, which is what keeps the
    // first copy's files in use.
    const CProcessResult second = Run(boot);
    // Opening the pipe waits for the installer to open its end, and the temporary stream closes
    // with the statement. This has to come before Finish, which would otherwise wait forever.
    std::ofstream(folder_.Rec() / "release") << "go\n";
    const CProcessResult firstRun = Finish(first);

    EXPECT_EQ(second.exitCode, 1);
    // The second copy got past the shared folder and stopped at setup.sh.
    EXPECT_EQ(second.err, CannotCreate(payload, Extraction(payload) / "setup.sh"));
    EXPECT_EQ(firstRun.exitCode, 0);
    EXPECT_EQ(firstRun.err, "");
    EXPECT_EQ(ReadFile(folder_.Rec() / "seen" / "setup.sh"), payload.installer);
    EXPECT_EQ(List(folder_.Tmp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace pakrun::test
