// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

namespace vitrelle::test {

// Writes `count` bytes of `byte` into a private FIFO from a thread, like an endless device or a
// slow pipe, once a reader has opened it. The FIFO is opened without waiting (retried until
// Stop()), so a reader that never comes cannot block the test, and a reader that arrives only
// because it wrongly opened the FIFO gets an end of file instead of a wait without end. A reader
// that stops early ends the writing (the caller must ignore SIGPIPE).
class CFifoFeeder {
public:
    CFifoFeeder(const std::filesystem::path& fifo, std::size_t count, char byte = '\xFF')
        : thread_([this, fifo, count, byte] { Feed(fifo, count, byte); })
    {
    }
    ~CFifoFeeder() { Stop(); }
    CFifoFeeder(const CFifoFeeder&) = delete;
    CFifoFeeder& operator=(const CFifoFeeder&) = delete;

    // Ends the wait for a reader; call once the reader has gone.
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // The bytes the reader took (or the pipe held) before the writing ended.
    std::size_t Written() const { return written_; }

private:
    void Feed(const std::filesystem::path& fifo, std::size_t count, char byte)
    {
        int fd = -1;
        while (!stop_ && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string chunk(std::size_t(1) << 16, byte);
        while (written_ < count) {
            const ssize_t n = ::write(fd, chunk.data(), std::min(chunk.size(), count - written_));
            if (n <= 0)
                break;
            written_ += std::size_t(n);
        }
        ::close(fd);
    }

    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> written_{0};
    std::thread thread_;
};

}  // namespace vitrelle::test
