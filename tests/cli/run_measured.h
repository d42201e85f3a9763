#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vitrelle {

struct CChildRun {
    int status = -1;
    std::string err;
    long peakKiB = 0;  // the child's own peak resident size
};

// Runs vitrelle-render with `args` in `folder`, the store under `folder`/config; the child's own
// peak resident size comes from wait4.
inline CChildRun RunMeasured(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    int err[2];
    if (pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        if (chdir(folder.c_str()) != 0 || setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1) != 0)
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(VITRELLE_RENDER)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VITRELLE_RENDER, argv.data());
        _exit(127);
    }
    close(err[1]);
    CChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, std::size_t(n));
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

}  // namespace vitrelle
