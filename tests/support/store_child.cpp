// SPDX-License-Identifier: MIT
#include "store_child.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

// Runs a program as a child process, optionally on a full disk, under a file size limit or without
// privileges, and collects its output and exit code. Start applies the restrictions between fork
// and exec; Finish then reads both pipes to their end and reaps the child, so it is called once
// for each Start. The availability probe goes through the same mount routine as a real launch.
extern char** environ;

namespace vitrelle::test {
namespace {

namespace fs = std::filesystem;

// In the child: a private tmpfs at `at` with a copy of `from` in it, and then no room at all.
bool MountFullDisk(const fs::path& at, const fs::path& from)
{
    // Making the mounts private first keeps the tmpfs from propagating to the parent's namespace,
    // so the test process does not see it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
        return false;
    std::error_code ec;
    if (!from.empty())
        fs::copy(from, at, fs::copy_options::recursive, ec);
    if (ec)
        return false;
    const int fd = ::open((at / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char zeros[4096] = {};
    while (::write(fd, zeros, sizeof zeros) > 0) {
    }
    // Whatever is left is smaller than one block.
    while (::write(fd, zeros, 1) > 0) {
    }
    ::close(fd);
    return true;
}

}  // namespace

CChild Start(const CLaunch& launch)
{
    std::vector<std::string> env = launch.env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The key keeps its '=', so HOME=/x replaces HOME=/root but leaves HOMEPAGE=y alone.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& mine : launch.env)
            replaced = replaced || mine.starts_with(key);
        if (!replaced)
            env.push_back(entry);
    }
    // Both arrays point into the strings of launch.argv and env, so neither may change before the
    // exec.
    std::vector<char*> argv, envp;
    for (const auto& a : launch.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        // This precedes the size limit, which could stop the filler early, and the identity
        // change, since mounting needs root. Exit code 125 marks a failure here, 126 one in the
        // later setup, 127 a failed exec.
        if (!launch.fullDiskAt.empty() && !MountFullDisk(launch.fullDiskAt, launch.fullDiskFrom))
            _exit(125);
        if (launch.fileSizeLimit != RLIM_INFINITY) {
            // A full disk fails a write with an error; the limit would raise SIGXFSZ instead,
            // so the signal is ignored and the write fails with EFBIG.
            const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        // The groups go before the uid, because after setuid the child may no longer change them.
        if (launch.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // A pipe reports end of file only once all its write ends are closed, so Drain would wait
    // forever if the parent kept these.
    close(out[1]);
    close(err[1]);
    return {pid, out[0], err[0]};
}

namespace {

std::string Drain(int fd)
{
    std::string s;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        s.append(buffer, std::size_t(n));
    close(fd);
    return s;
}

}  // namespace

CResult Finish(const CChild& child)
{
    CResult result;
    result.out = Drain(child.out);
    result.err = Drain(child.err);
    int status = 0;
    waitpid(child.pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CResult RunToEnd(const CLaunch& launch)
{
    return Finish(Start(launch));
}

bool FullDiskAvailable()
{
    if (::geteuid() != 0)
        return false;
    char folder[] = "/tmp/vitrelle-mount-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return false;
    // The probe mounts in a child because unshare moves the calling process itself into the new
    // namespace.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(MountFullDisk(folder, {}) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ::rmdir(folder);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vitrelle::test
