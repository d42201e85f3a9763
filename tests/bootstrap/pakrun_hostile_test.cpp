// Bootstrappers whose anchor points past the end of their own file: pakrun refuses them with its
// message, starts nothing, and its memory stays that of one copy chunk however much the anchor
// claims. As the bootstrapper has always done, the file it was copying out stays behind, holding
// no more than the bytes that were really there.
#include "bootstrapper_fixture.h"

#include <sys/resource.h>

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

// Peak memory of pakrun: far below what the anchors claim (gigabytes). Sanitizer builds carry
// their shadow memory on top, hence the generous figure; a copy that followed the claimed size
// would need 4 GiB.
constexpr long kMaxPeakKiB = 160 * 1024;

class PakrunPastTheEnd : public CBootstrapperTest, public ::testing::WithParamInterface<CPastEndCase> {};

TEST_P(PakrunPastTheEnd, IsRefusedWithItsMessageInBoundedMemory)
{
    const CPastEndCase& c = GetParam();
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
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%s: peak RSS of any pakrun so far %ld KiB\n", c.label, usage.ru_maxrss);
    EXPECT_LT(usage.ru_maxrss, kMaxPeakKiB);
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunPastTheEnd, ::testing::ValuesIn(kPastEndCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pakrun::test
