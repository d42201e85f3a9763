// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vitrelle::test {

// A child process of the store tests: the store writer or vitrelle-render, with its output read
// through pipes (never files, so that a file size limit does not touch them).
struct CLaunch {
    std::vector<std::string> argv;
    std::vector<std::string> env;          // added to (or replacing in) the test's environment
    rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE of the child
    bool asNobody = false;                 // run as uid and gid 65534 (the test must be root)
    // When set, the child gets a mount namespace of its own with a small tmpfs at `fullDiskAt`,
    // holds a copy of the folder `fullDiskFrom` there and fills the rest, so that it runs on a
    // really full disk; the tmpfs goes when the child ends. Needs root (see FullDiskAvailable).
    std::filesystem::path fullDiskAt;
    std::filesystem::path fullDiskFrom;
};

struct CChild {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

struct CResult {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

CChild Start(const CLaunch& launch);
CResult Finish(const CChild& child);
CResult RunToEnd(const CLaunch& launch);

// Whether a child may mount a tmpfs in a namespace of its own here (root in a system that allows it).
bool FullDiskAvailable();

}  // namespace vitrelle::test
