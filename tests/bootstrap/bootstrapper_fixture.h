// SPDX-License-Identifier: MIT
#pragma once

#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace pakrun::test {

// What a test packs into a bootstrapper with the real pakrun-pack.
struct CPayload {
    std::string installer = RecordingInstaller();
    std::string package = PatternBytes(1000, 1);
    std::string caption = "ヴィトレル";
    std::string folder = "{6F1C2E0A-3B4D-4E5F-8A9B-0C1D2E3F4A5B}";
    std::string installerName = "setup.sh";
    std::string packageName = "product.msi";
    timespec installerTime{981173106, 123456789};
    timespec packageTime{1700000000, 999999999};
};

// Runs the real bootstrapper with TMPDIR and the installer's record folder inside the test's
// own folder.
class CBootstrapperTest : public ::testing::Test {
protected:
    using CEnv = std::map<std::string, std::optional<std::string>>;

    // Packs with pakrun-pack into in/boot; fails the test when the packer refuses.
    fs::path Pack(const CPayload& payload);
    CProcessResult Run(const fs::path& bootstrapper, const CEnv& extra = {});
    pid_t Start(const fs::path& bootstrapper, const CEnv& extra = {});
    CProcessResult Finish(pid_t pid) { return FinishProcess(pid, folder_.Out()); }
    // One line the installer recorded, without its newline.
    std::string Recorded(const std::string& name) const;
    fs::path Extraction(const CPayload& payload) const { return folder_.Tmp() / payload.folder; }
    static std::string CannotCreate(const CPayload& payload, const fs::path& path);

    CTestFolder folder_;

private:
    CProcessLaunch Launch(const fs::path& bootstrapper, const CEnv& extra) const;
};

// Where a hand-assembled image holds its installer and package.
struct CPlaced {
    std::uint32_t installerOffset = 0;
    std::uint32_t installerSize = 0;
    std::uint32_t packageOffset = 0;
    std::uint32_t packageSize = 0;
};

// The real pakrun followed by the installer, zeros to 8, the package and zeros to 128, the
// layout the packer writes; the caller adds the anchors.
CPlaced PlacePayload(CImage& image, const CPayload& payload);
// An anchor for a placed payload, with the names of CAnchorFields' defaults.
CAnchorFields AnchorFor(const CPlaced& placed, std::u16string folder = u"folder");

}  // namespace pakrun::test
