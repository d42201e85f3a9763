// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pakrun::test {

namespace fs = std::filesystem;

inline const fs::path kPakrun = PAKRUN_BINARY;
inline const fs::path kPakrunPack = PAKRUN_PACK_BINARY;

// A folder of its own for each test: tmp/ is the bootstrapper's TMPDIR, in/ holds inputs,
// rec/ what the installer records, out/ the captured output. Removed with everything in it.
class CTestFolder {
public:
    CTestFolder();
    ~CTestFolder();
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const fs::path& Root() const { return root_; }
    fs::path Tmp() const { return root_ / "tmp"; }
    fs::path In() const { return root_ / "in"; }
    fs::path Rec() const { return root_ / "rec"; }
    fs::path Out() const { return root_ / "out"; }

private:
    fs::path root_;
};

struct CProcessResult {
    int exitCode = -1;  // -1 when the process was killed by a signal
    std::string out;
    std::string err;
    long peakKiB = 0;  // the process's peak resident memory
};

struct CProcessLaunch {
    std::vector<std::string> argv;
    // Variables to set; nullopt removes one. Everything else is inherited.
    std::map<std::string, std::optional<std::string>> env;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    fs::path outFolder;
};

// Starts a process with its standard output and error in files of outFolder.
pid_t StartProcess(const CProcessLaunch& launch);
CProcessResult FinishProcess(pid_t pid, const fs::path& outFolder);
CProcessResult RunProcess(const CProcessLaunch& launch);
// Waits for every process left behind by the ones started here (this process is their
// subreaper), so that whatever they started in the background has ended too.
void WaitForOrphans();

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes, fs::perms perms = fs::perms(0644));
void SetModified(const fs::path& path, timespec time);
timespec Modified(const fs::path& path);
// Names in a folder, sorted; empty for a missing folder.
std::vector<std::string> List(const fs::path& folder);
// Deterministic bytes that differ from offset to offset, so misplaced chunks show.
std::string PatternBytes(std::size_t size, std::uint32_t seed);

// Anchor bytes written out by hand, independently of the library's encoder.
struct CAnchorFields {
    std::uint32_t payloadStart = 0;
    std::uint64_t installerTime = 0;
    std::uint64_t packageTime = 0;
    std::uint32_t installerOffset = 0;
    std::uint32_t installerSize = 0;
    std::uint32_t packageOffset = 0;
    std::uint32_t packageSize = 0;
    std::u16string caption = u"Cap";
    std::u16string folder = u"folder";
    std::u16string installer = u"setup.sh";
    std::u16string package = u"product.msi";
    // Strings from this index on are left out, and the one at it loses its terminator.
    int unterminated = -1;
};
std::string AnchorBytes(const CAnchorFields& fields);
std::string Le32(std::uint32_t value);
std::string Le64(std::uint64_t value);
std::string Utf16Le(const std::u16string& text);

// A shell-script installer that records its working folder, arguments, $0, the folder's mode
// and copies (with times) of everything it finds there, then runs extraLines.
std::string RecordingInstaller(const std::string& extraLines = "");

// Bytes of a bootstrapper assembled by hand around the real pakrun program.
class CImage {
public:
    CImage();
    // Appends bytes and returns the offset they start at.
    std::uint32_t Append(const std::string& bytes);
    // Zero fill until the size is a multiple of `multiple` plus `remainder`.
    void PadTo(std::uint64_t multiple, std::uint64_t remainder = 0);
    std::uint64_t Size() const { return bytes_.size(); }
    void Write(const fs::path& path) const;

private:
    std::string bytes_;
};

}  // namespace pakrun::test
