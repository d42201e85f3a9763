// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vitrelle {

struct CRun {
    int status = -1;
    std::string out;
    std::string err;
    long peakKiB = 0;  // the child's peak resident size
};

// Reads both pipes to their ends at once, so that a child filling one (say, with a long report
// on standard error) never waits for the other to be read.
inline void DrainBoth(int outFd, std::string& out, int errFd, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// Runs vitrelle-render with `args` in `folder`. Standard input is the file `stdinPath` (opened by
// the child, relative to `folder`) when one is given, otherwise a pipe that carries `input`. With
// `configHome`, the child keeps its settings there (XDG_CONFIG_HOME). `inChild`, when given, runs
// in the child just before the program starts; when it returns false the child ends with 126.
inline CRun RunRenderFrom(const std::vector<std::string>& args, const std::filesystem::path& folder,
                          const std::string& input, const std::filesystem::path& stdinPath,
                          const std::filesystem::path& configHome = {}, bool (*inChild)(const void*) = nullptr,
                          const void* inChildArgument = nullptr)
{
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        if (!configHome.empty() && setenv("XDG_CONFIG_HOME", configHome.c_str(), 1) != 0)
            _exit(127);
        if (!stdinPath.empty()) {
            const int fd = open(stdinPath.c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, 0) < 0)
                _exit(127);
            close(fd);
        }
        if (inChild != nullptr && !inChild(inChildArgument))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(VITRELLE_RENDER)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VITRELLE_RENDER, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Inputs are small: they fit the pipe, so writing before reading cannot block.
    if (!input.empty() && write(in[1], input.data(), input.size()) != ssize_t(input.size()))
        ADD_FAILURE() << "short write to the child";
    close(in[1]);
    CRun run;
    DrainBoth(out[0], run.out, err[0], run.err);
    close(out[0]);
    close(err[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// Runs vitrelle-render with `args` in `folder`, feeding `input` on standard input.
inline CRun RunRender(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      const std::string& input = "")
{
    return RunRenderFrom(args, folder, input, {});
}

}  // namespace vitrelle
