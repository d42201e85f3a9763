// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace pakrun::test {

CTestFolder::CTestFolder()
{
    std::string pattern = (fs::temp_directory_path() / "pakrun-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const fs::path& folder : {Tmp(), In(), Rec(), Out()})
        fs::create_directory(folder);
}

CTestFolder::~CTestFolder()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

pid_t StartProcess(const CProcessLaunch& launch)
{
    static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    (void)subreaper;

    std::map<std::string, std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : launch.env) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.argv;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string outFolder = launch.outFolder.string();

    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const std::string self = std::to_string(::getpid());
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open((outFolder + "/" + self + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((outFolder + "/" + self + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0)
        ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (launch.fileSizeLimit != RLIM_INFINITY) {
        // Ignored, the signal turns an oversized write into a plain write error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

CProcessResult FinishProcess(pid_t pid, const fs::path& outFolder)
{
    CProcessResult result;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKiB = usage.ru_maxrss;
    result.out = ReadFile(outFolder / (std::to_string(pid) + ".out"));
    result.err = ReadFile(outFolder / (std::to_string(pid) + ".err"));
    return result;
}

void WaitForOrphans()
{
    int status = 0;
    while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
}

CProcessResult RunProcess(const CProcessLaunch& launch)
{
    return FinishProcess(StartProcess(launch), launch.outFolder);
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes, fs::perms perms)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    fs::permissions(path, perms);
}

void SetModified(const fs::path& path, timespec time)
{
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path.string());
}

timespec Modified(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return info.st_mtim;
}

std::vector<std::string> List(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string PatternBytes(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

std::string Le32(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Le64(std::uint64_t value)
{
    return Le32(static_cast<std::uint32_t>(value)) + Le32(value >> 32);
}

std::string Utf16Le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string AnchorBytes(const CAnchorFields& f)
{
    std::string bytes = std::string("\xBC\x66\xAA\x55", 4) + Le32(f.payloadStart) + Le64(f.installerTime) +
                        Le64(f.packageTime) + Le32(f.installerOffset) + Le32(f.installerSize) + Le32(f.packageOffset) +
                        Le32(f.packageSize) + std::string("\xAB\x55\xBB\x66", 4);
    const std::u16string* strings[] = {&f.caption, &f.folder, &f.installer, &f.package};
    for (int i = 0; i < 4; ++i) {
        if (f.unterminated >= 0 && i > f.unterminated)
            break;
        bytes += Utf16Le(*strings[i]);
        if (i != f.unterminated)
            bytes += std::string(2, '\0');
    }
    return bytes;
}

std::string RecordingInstaller(const std::string& extraLines)
{
    return "#!/bin/sh\n"
           "rec=\"$PAKRUN_TEST_RECORD\"\n"
           "pwd -P > \"$rec/cwd\"\n"
           "echo \"$#\" > \"$rec/argc\"\n"
           "printf '%s\\n' \"$0\" > \"$rec/argv0\"\n"
           "stat -c %a . > \"$rec/folder-mode\"\n"
           "mkdir -p \"$rec/seen\"\n"
           "cp -p -- * \"$rec/seen/\"\n" +
           extraLines;
}

CImage::CImage() : bytes_(ReadFile(kPakrun)) {}

std::uint32_t CImage::Append(const std::string& bytes)
{
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_ += bytes;
    return offset;
}

void CImage::PadTo(std::uint64_t multiple, std::uint64_t remainder)
{
    while (bytes_.size() % multiple != remainder)
        bytes_ += '\0';
}

void CImage::Write(const fs::path& path) const
{
    WriteFile(path, bytes_, fs::perms(0755));
}

}  // namespace pakrun::test
