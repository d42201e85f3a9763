// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace vitrelle::test {

// Every name under `folder`, recursively, relative and sorted: what a write left behind.
inline std::vector<std::string> TreeNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Leaves a Unix socket at `path` (the node stays after the socket is closed).
inline bool MakeSocket(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// A device node of our own in a test folder (1,3 works as /dev/null, 1,7 as /dev/full), so that
// no test ever writes to the machine's devices. False when not allowed (not root, no CAP_MKNOD).
inline bool MakeDevice(const std::filesystem::path& path, mode_t type, unsigned major, unsigned minor)
{
    return ::mknod(path.c_str(), type | 0600, makedev(major, minor)) == 0;
}

// Keeps a reader on a FIFO and collects everything written into it until Finish(). The FIFO is
// also held open for writing meanwhile, so the reader sees no end of file before the writer came.
class CFifoReader {
public:
    explicit CFifoReader(const std::filesystem::path& fifo)
        : keeper_(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)),
          reader_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (reader_ >= 0)
            ::fcntl(reader_, F_SETFL, ::fcntl(reader_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this] {
            char buffer[65536];
            ssize_t n;
            while (reader_ >= 0 && ((n = ::read(reader_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
                if (n > 0)
                    received_.append(buffer, std::size_t(n));
        });
    }
    ~CFifoReader() { Finish(); }
    CFifoReader(const CFifoReader&) = delete;
    CFifoReader& operator=(const CFifoReader&) = delete;

    bool Ok() const { return keeper_ >= 0 && reader_ >= 0; }
    // Waits for the writer's end of file; everything that came through.
    const std::string& Finish()
    {
        if (keeper_ >= 0)
            ::close(keeper_);
        keeper_ = -1;
        if (thread_.joinable())
            thread_.join();
        if (reader_ >= 0)
            ::close(reader_);
        reader_ = -1;
        return received_;
    }

private:
    int keeper_;
    int reader_;
    std::string received_;
    std::thread thread_;
};

}  // namespace vitrelle::test
