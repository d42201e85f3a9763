// SPDX-License-Identifier: MIT
#include "installer_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

// Decides from a file's first bytes how to start it, spawns the process and waits for it. Start
// first prepares the change of folder, then runs either the file itself or the opener with the
// file as its argument. The child receives this process's environment through environ.
extern char** environ;

namespace pakrun {

namespace {

// posix_spawn file actions released on every path.
class CSpawnActions {
public:
    CSpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~CSpawnActions()
    {
        // Only an initialised object may be destroyed.
        if (ok_)
            ::posix_spawn_file_actions_destroy(&actions_);
    }
    // A copy would destroy the same actions twice.
    CSpawnActions(const CSpawnActions&) = delete;
    CSpawnActions& operator=(const CSpawnActions&) = delete;

    // The change happens in the child, so this process keeps its own working folder.
    bool ChangeFolder(int folderFd) { return ok_ && ::posix_spawn_file_actions_addfchdir_np(&actions_, folderFd) == 0; }
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

}  // namespace

CInstallerLauncher::Kind CInstallerLauncher::Classify(std::span<const std::uint8_t> head)
{
    // The size is tested before any byte is read, so an empty or very short head is a Document.
    const bool elf = head.size() >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    const bool script = head.size() >= 2 && head[0] == '#' && head[1] == '!';
    return elf || script ? Kind::Program : Kind::Document;
}

std::optional<pid_t> CInstallerLauncher::Start(const std::string& path, int folderFd, Kind kind)
{
    CSpawnActions actions;
    if (!actions.ChangeFolder(folderFd))
        return std::nullopt;
    // argv takes pointers to non-const characters, so both strings are local copies.
    std::string opener = "xdg-open";
    std::string target = path;
    pid_t pid = -1;
    int error = 0;
    if (kind == Kind::Program) {
        char* argv[] = {target.data(), nullptr};
        error = ::posix_spawn(&pid, target.c_str(), actions.Get(), nullptr, argv, environ);
    } else {
        char* argv[] = {opener.data(), target.data(), nullptr};
        error = ::posix_spawnp(&pid, opener.c_str(), actions.Get(), nullptr, argv, environ);
    }
    // The spawn calls return the error number instead of setting errno.
    if (error != 0)
        return std::nullopt;
    return pid;
}

void CInstallerLauncher::WaitFor(pid_t pid)
{
    int status = 0;
    // Repeats only when a signal interrupted the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace pakrun
