// SPDX-License-Identifier: MIT
// Bootstrappers whose anchor points past the end of their own file: pakrun refuses them with its
// message, starts nothing, and its memory stays that of one copy chunk however much the anchor
// claims. As the bootstrapper has always done, the file it was copying out stays behind, holding
// no more than the bytes that were really there.
#include "bootstrapper_fixture.h"

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

struct CPastEndCase {
    const char* label;
    void (*edit)(CAnchorFields& fields);
    const char* leftBehind;  // the file the failed copy leaves in the extraction folder
};

void PrintTo(const CPastEndCase& c, std::ostream* os)
{
    *os << c.label;
}

const CPastEndCase kPastEndCases[] = {
    {"InstallerStartsPastTheEnd", [](CAnchorFields& f) { f.installerOffset = 0xF0000000u; }, "setup.sh"},
    {"InstallerClaimsFourGigabytes", [](CAnchorFields& f) { f.installerSize = 0xFFFFFFFFu; }, "setup.sh"},
    {"PackageStartsPastTheEnd", [](CAnchorFields& f) { f.packageOffset = 0xFFFFFF00u; }, "product.msi"},
    {"PackageRunsPastTheEnd", [](CAnchorFields& f) { f.packageSize += 1u << 30; }, "product.msi"},
};

// Peak memory of pakrun on a hostile anchor, above that of a sound bootstrapper run on the same
// machine and build (sanitizers and allocators differ): far below what the anchors claim. A copy
// that followed the claimed size would need up to 4 GiB.
constexpr long kMaxExtraPeakKiB = 64 * 1024;

class PakrunPastTheEnd : public CBootstrapperTest, public ::testing::WithParamInterface<CPastEndCase> {};

TEST_P(PakrunPastTheEnd, IsRefusedWithItsMessageInBoundedMemory)
{
    const CPastEndCase& c = GetParam();
    CImage sound;
    sound.Append(AnchorBytes(AnchorFor(PlacePayload(sound, CPayload()))));
    sound.Write(folder_.In() / "sound");
    const CProcessResult baseline = Run(folder_.In() / "sound");
    ASSERT_EQ(baseline.exitCode, 0) << baseline.err;
    ASSERT_GT(baseline.peakKiB, 0);
    fs::remove_all(folder_.Tmp() / "folder");
    fs::remove_all(folder_.Rec());
    fs::create_directory(folder_.Rec());

    CImage image;
    const CPlaced placed = PlacePayload(image, CPayload());
    CAnchorFields fields = AnchorFor(placed);
    c.edit(fields);
    image.Append(AnchorBytes(fields));
    image.Write(folder_.In() / "boot");
    const auto fileSize = fs::file_size(folder_.In() / "boot");

    const CProcessResult run = Run(folder_.In() / "boot");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cap: インストールファイルを読み取れません。\n");
    EXPECT_EQ(Recorded("cwd"), "") << "the installer ran";
    const fs::path folder = folder_.Tmp() / "folder";
    EXPECT_LE(List(folder).size(), 2u);
    ASSERT_TRUE(fs::exists(folder / c.leftBehind));
    EXPECT_LT(fs::file_size(folder / c.leftBehind), fileSize) << "more was copied than the file holds";
    std::printf("%s: peak RSS %ld KiB, a sound run %ld KiB\n", c.label, run.peakKiB, baseline.peakKiB);
    EXPECT_LT(run.peakKiB, baseline.peakKiB + kMaxExtraPeakKiB);
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunPastTheEnd, ::testing::ValuesIn(kPastEndCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pakrun::test
