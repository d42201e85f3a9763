// SPDX-License-Identifier: MIT
#include "bootstrapper_fixture.h"

namespace pakrun::test {

// Gives tests two ways to get a bootstrapper and one way to launch it. Pack writes the payload
// files and runs the real packer over them, while PlacePayload and AnchorFor lay the bytes out by
// hand so that a test can spoil them. Run and Start both go through Launch, which points the
// temporary and record folders into the test's own folder; a process begun with Start is collected
// with Finish.
fs::path CBootstrapperTest::Pack(const CPayload& payload)
{
    const fs::path installer = folder_.In() / "installer-source";
    const fs::path package = folder_.In() / "package-source";
    const fs::path output = folder_.In() / "boot";
    WriteFile(installer, payload.installer, fs::perms(0755));
    WriteFile(package, payload.package);
    // Set after the files are written, since writing would move the modification time.
    SetModified(installer, payload.installerTime);
    SetModified(package, payload.packageTime);
    const CProcessResult packed =
        RunProcess({{kPakrunPack.string(), "--stub", kPakrun.string(), "--installer", installer.string(), "--package",
                     package.string(), "--caption", payload.caption, "--folder", payload.folder, "--installer-name",
                     payload.installerName, "--package-name", payload.packageName, "-o", output.string()},
                    {},
                    RLIM_INFINITY,
                    folder_.Out()});
    // ASSERT needs a function returning void, so a refusal fails the test here but the path is
    // still returned.
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    return output;
}

CProcessLaunch CBootstrapperTest::Launch(const fs::path& bootstrapper, const CEnv& extra) const
{
    CProcessLaunch launch{{bootstrapper.string()},
                          {{"TMPDIR", folder_.Tmp().string()}, {"PAKRUN_TEST_RECORD", folder_.Rec().string()}},
                          RLIM_INFINITY,
                          folder_.Out()};
    // Applied last, so a test can override TMPDIR or the record folder.
    for (const auto& [name, value] : extra)
        launch.env[name] = value;
    return launch;
}

CProcessResult CBootstrapperTest::Run(const fs::path& bootstrapper, const CEnv& extra)
{
    return RunProcess(Launch(bootstrapper, extra));
}

pid_t CBootstrapperTest::Start(const fs::path& bootstrapper, const CEnv& extra)
{
    return StartProcess(Launch(bootstrapper, extra));
}

std::string CBootstrapperTest::Recorded(const std::string& name) const
{
    std::string text = ReadFile(folder_.Rec() / name);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string CBootstrapperTest::CannotCreate(const CPayload& payload, const fs::path& path)
{
    return payload.caption + ": テンポラリファイルを作成できません。\r\n\r\n" + path.string() + "\n";
}

CPlaced PlacePayload(CImage& image, const CPayload& payload)
{
    CPlaced placed;
    placed.installerOffset = image.Append(payload.installer);
    placed.installerSize = static_cast<std::uint32_t>(payload.installer.size());
    // An installer ending at 1001 puts the package at 1008; its default 1000 bytes end at 2008,
    // and the padding to 128 brings the image to 2048, where the first anchor may go.
    image.PadTo(8);
    placed.packageOffset = image.Append(payload.package);
    placed.packageSize = static_cast<std::uint32_t>(payload.package.size());
    image.PadTo(128);
    return placed;
}

CAnchorFields AnchorFor(const CPlaced& placed, std::u16string folder)
{
    CAnchorFields fields;
    fields.payloadStart = placed.installerOffset;
    fields.installerOffset = placed.installerOffset;
    fields.installerSize = placed.installerSize;
    fields.packageOffset = placed.packageOffset;
    fields.packageSize = placed.packageSize;
    fields.folder = std::move(folder);
    return fields;
}

}  // namespace pakrun::test
