#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vitrelle {

struct CRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Drain(int fd)
{
    std::string s;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        s.append(buffer, std::size_t(n));
    return s;
}

// Runs vitrelle-render with `args` in `folder`, feeding `input` on standard input.
inline CRun RunRender(const std::vector<std::string>& args, const std::filesystem::path& folder,
                      const std::string& input = "")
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
    run.out = Drain(out[0]);
    run.err = Drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace vitrelle
