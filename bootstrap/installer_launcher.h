// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pakrun {

// Starts the extracted installer as the desktop would start the file: a program or a script runs
// directly, without a shell, and can be waited for; anything else is handed to xdg-open, which
// gives back nothing to wait for.
class CInstallerLauncher {
public:
    enum class Kind { Program, Document };

    // A program starts with the ELF magic or "#!".
    static Kind Classify(std::span<const std::uint8_t> head);

    // Starts the file with no arguments and with folderFd as its working folder. Returns the
    // process to wait for, or nothing when the start failed.
    static std::optional<pid_t> Start(const std::string& path, int folderFd, Kind kind);

    // Waits without a time limit; the exit status is not looked at.
    static void WaitFor(pid_t pid);
};

}  // namespace pakrun
