// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace pakrun::test {
namespace {

class PakrunPack : public ::testing::Test {
public:
    using COptions = std::vector<std::pair<std::string, std::string>>;

protected:
    PakrunPack()
    {
        WriteFile(stub_, PatternBytes(1001, 11), fs::perms(0755));
        WriteFile(installer_, "#!/bin/sh\nexit 0\n", fs::perms(0755));
        WriteFile(package_, PatternBytes(300, 12));
        SetModified(installer_, {981173106, 123456789});
        SetModified(package_, {1700000000, 999999999});
    }

    // A valid command line with some options replaced or added; a value starting with "@/"
    // names a file of the input folder.
    std::vector<std::string> Args(const COptions& changes = {}) const
    {
        COptions options = {{"--stub", stub_.string()},
                            {"--installer", installer_.string()},
                            {"--package", package_.string()},
                            {"--caption", "ヴィトレル"},
                            {"--folder", "{F0}"},
                            {"-o", output_.string()}};
        for (const auto& change : changes) {
            // Not a structured binding: clang 14 cannot capture one in a lambda.
            const std::string& name = change.first;
            const std::string& value = change.second;
            auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
            if (it == options.end())
                it = options.insert(options.end(), {name, ""});
            it->second = value.starts_with("@/") ? (folder_.In() / value.substr(2)).string() : value;
        }
        std::vector<std::string> args{kPakrunPack.string()};
        for (const auto& [name, value] : options)
            args.insert(args.end(), {name, value});
        return args;
    }

    CProcessResult Pack(std::vector<std::string> args)
    {
        return RunProcess({std::move(args), {}, RLIM_INFINITY, folder_.Out()});
    }

    CTestFolder folder_;
    const fs::path stub_ = folder_.In() / "stub";
    const fs::path installer_ = folder_.In() / "setup.sh";
    const fs::path package_ = folder_.In() / "product.msi";
    const fs::path output_ = folder_.Root() / "dist" / "boot";
};

// The layout, byte for byte, against an anchor written out by hand; names default to the
// inputs' base names and times come from the inputs.
TEST_F(PakrunPack, WritesTheStubThePayloadAndTheAnchor)
{
    fs::create_directory(output_.parent_path());
    const CProcessResult packed = Pack(Args());
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.err, "");

    CAnchorFields anchor;
    anchor.payloadStart = 1001;
    anchor.installerOffset = 1001;
    anchor.installerSize = 17;
    anchor.packageOffset = 1024;  // 1018 rounded up to 8
    anchor.packageSize = 300;
    anchor.installerTime = 116444736000000000u + 9811731061234567u;
    anchor.packageTime = 116444736000000000u + 17000000009999999u;
    anchor.caption = u"ヴィトレル";
    anchor.folder = u"{F0}";
    anchor.installer = u"setup.sh";
    anchor.package = u"product.msi";
    const std::string expected = ReadFile(stub_) + ReadFile(installer_) + std::string(6, '\0') + ReadFile(package_) +
                                 std::string(1408 - 1324, '\0') + AnchorBytes(anchor);
    EXPECT_EQ(ReadFile(output_), expected);
    EXPECT_EQ(fs::status(output_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(List(output_.parent_path()), std::vector<std::string>{"boot"});
}

// Output names up to the file system's limit work, although the temporary name beside them
// could not have the output's name in it.
TEST_F(PakrunPack, WritesOutputsWithNamesUpTo255Bytes)
{
    fs::create_directory(output_.parent_path());
    for (const std::size_t length : {200u, 240u, 255u}) {
        const fs::path output = output_.parent_path() / std::string(length, 'b');
        const CProcessResult packed = Pack(Args({{"-o", output.string()}}));
        ASSERT_EQ(packed.exitCode, 0) << length << ": " << packed.err;
        EXPECT_EQ(ReadFile(output).substr(0, 1001), ReadFile(stub_)) << length;
        fs::remove(output);
    }
    EXPECT_EQ(List(output_.parent_path()), std::vector<std::string>{});  // no temporary file left
}

TEST_F(PakrunPack, HelpNamesEveryOption)
{
    const CProcessResult help = Pack({kPakrunPack.string(), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--stub", "--installer", "--package", "--caption", "--folder", "--installer-name",
                               "--package-name", "--output"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(PakrunPack, UnreadableInputFailsWithoutOutput)
{
    fs::create_directory(output_.parent_path());
    const CProcessResult packed = Pack(Args({{"--installer", "@/missing"}}));

    EXPECT_EQ(packed.exitCode, 1);
    EXPECT_NE(packed.err.find("missing"), std::string::npos) << packed.err;
    EXPECT_EQ(List(output_.parent_path()), std::vector<std::string>{});
}

// Input the bootstrapper could not use: refused with status 2, and an existing output and its
// folder stay exactly as they were.
struct CRefusalCase {
    const char* label;
    PakrunPack::COptions changes;
    std::vector<std::string> rawArgs;  // appended after the options
    std::string expectedMessage;
    void (*prepare)(const fs::path& in) = nullptr;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CRefusalCase& c, std::ostream* os)
{
    *os << c.label;
}

std::string Times(const std::string& piece, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}
const std::string kEightySixCharacters = Times("名", 86);

const CRefusalCase kRefusalCases[] = {
    {"EmptyCaption", {{"--caption", ""}}, {}, "caption must not be empty"},
    {"FolderDotDot", {{"--folder", ".."}}, {}, "folder name '..' is not a plain file name"},
    {"FolderDot", {{"--folder", "."}}, {}, "folder name '.' is not a plain file name"},
    {"FolderWithSlash", {{"--folder", "a/b"}}, {}, "folder name 'a/b' is not a plain file name"},
    {"EmptyInstallerName", {{"--installer-name", ""}}, {}, "installer name '' is not a plain file name"},
    {"PackageNameClimbsOut", {{"--package-name", "../x"}}, {}, "package name '../x' is not a plain file name"},
    {"SameNames", {{"--package-name", "setup.sh"}}, {}, "the package would replace the installer"},
    {"CaptionNotUtf8", {{"--caption", "\xFF"}}, {}, "caption '\\xFF' is not valid UTF-8"},
    // Names longer than a file name may be: the bootstrapper could never make them.
    {"FolderNameOf256Bytes",
     {{"--folder", std::string(256, 'f')}},
     {},
     "the folder name '" + std::string(256, 'f') + "' is too long: 256 bytes, but a file name may have at most 255"},
    {"InstallerNameOf256Bytes",
     {{"--installer-name", std::string(256, 'i')}},
     {},
     "the installer name '" + std::string(256, 'i') + "' is too long: 256 bytes"},
    {"PackageNameOf86ThreeByteCharacters",
     {{"--package-name", kEightySixCharacters}},
     {},
     "the package name '" + kEightySixCharacters + "' is too long: 258 bytes"},
    // What came from the command line is shown with its controls escaped.
    {"FolderWithControls", {{"--folder", "a/\x1b[2J\r"}}, {}, "folder name 'a/\\e[2J\\r' is not a plain file name"},
    {"CaptionWithControlsNotUtf8",
     {{"--caption", "\x1b]0;x\x07\xC0"}},
     {},
     "caption '\\e]0;x\\x07\\xC0' is not valid UTF-8"},
    {"UnknownOptionWithControls",
     {},
     {"--\xC2\x9B"
      "2J"},
     "unknown option '--\\u{9B}2J'"},
    {"AnchorTooLong", {{"--caption", std::string(70000, 'a')}}, {}, "must fit in the last 131072 bytes"},
    {"StubAlreadyCarriesAnAnchor",
     {{"--stub", "@/packed"}},
     {},
     "an earlier anchor at offset 1024",
     [](const fs::path& in) {
         CAnchorFields old;
         old.installerOffset = old.payloadStart = 1;
         WriteFile(in / "packed", PatternBytes(1024, 13) + AnchorBytes(old), fs::perms(0755));
     }},
    {"PackageBeyond32Bits",
     {{"--package", "@/huge"}},
     {},
     "the package's size would be 4294967296",
     [](const fs::path& in) {
         WriteFile(in / "huge", "");
         fs::resize_file(in / "huge", 4294967296u);  // sparse: no disk space used
     }},
    {"PackageIsAFolder",
     {{"--package", "@/folder"}},
     {},
     "is not a regular file",
     [](const fs::path& in) { fs::create_directory(in / "folder"); }},
    {"UnknownOption", {}, {"--verbose"}, "unknown option '--verbose'"},
    {"OptionTwice", {}, {"--folder", "x"}, "--folder given twice"},
    {"MissingValue", {}, {"--installer-name"}, "--installer-name needs a value"},
    {"StrayArgument", {}, {"extra"}, "unexpected argument 'extra'"},
};

class PakrunPackRefusal : public PakrunPack, public ::testing::WithParamInterface<CRefusalCase> {};

TEST_P(PakrunPackRefusal, ExitsWithStatus2AndWritesNothing)
{
    const CRefusalCase& c = GetParam();
    if (c.prepare != nullptr)
        c.prepare(folder_.In());
    fs::create_directory(output_.parent_path());
    WriteFile(output_, "previous");
    std::vector<std::string> args = Args(c.changes);
    args.insert(args.end(), c.rawArgs.begin(), c.rawArgs.end());

    const CProcessResult packed = Pack(args);

    EXPECT_EQ(packed.exitCode, 2);
    EXPECT_NE(packed.err.find(c.expectedMessage), std::string::npos) << packed.err;
    EXPECT_EQ(ReadFile(output_), "previous");
    EXPECT_EQ(List(output_.parent_path()), std::vector<std::string>{"boot"});
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunPackRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pakrun::test
