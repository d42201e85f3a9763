// SPDX-License-Identifier: MIT
#include "text_input.h"

#include "cli_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace vitrelle {
namespace {

// Closes a descriptor this reader opened (never standard input).
class CInputFd {
public:
    explicit CInputFd(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~CInputFd()
    {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }
    CInputFd(const CInputFd&) = delete;
    CInputFd& operator=(const CInputFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
    bool owned_;
};

enum class CReadEnd { Whole, TooLarge, Failed };

// Reads to the end or until one byte past the limit, whichever comes first; `error` is the
// errno of a failed read. The chunk is not zero-filled: only the pages a read fills are touched,
// one or two for a caption rather than the whole chunk.
CReadEnd ReadUpToLimit(int fd, std::string& text, int& error)
{
    constexpr std::size_t kChunk = std::size_t(1) << 16;
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    text.clear();
    while (text.size() <= kMaxTextBytes) {
        const std::size_t want = std::min(kChunk, kMaxTextBytes + 1 - text.size());
        const ssize_t n = ::read(fd, chunk.get(), want);
        error = n < 0 ? errno : 0;
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0)
            return CReadEnd::Failed;
        if (n == 0)
            return CReadEnd::Whole;
        text.append(chunk.get(), std::size_t(n));
    }
    return CReadEnd::TooLarge;
}

}  // namespace

std::string ReadTextInput(const std::string& path, std::string& text)
{
    const bool standardInput = path == "-";
    const std::string source = standardInput ? "the text from standard input" : "the text file " + Quote(path);
    const std::string tooLarge =
        (standardInput ? std::string("the text on standard input") : "the text file " + Quote(path)) +
        " is larger than " + std::to_string(kMaxTextBytes >> 20) + " MiB, the most vitrelle-render reads";
    const CInputFd fd(standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC), !standardInput);
    if (fd.Get() < 0)
        return "cannot read " + source + ": " + std::strerror(errno);
    // A regular file says how much is left to read: too much is refused before a byte is read.
    struct stat info {};
    std::uintmax_t expected = 0;
    if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(fd.Get(), 0, SEEK_CUR);
        expected = std::uintmax_t(info.st_size - std::min<off_t>(std::max<off_t>(at, 0), info.st_size));
        if (expected > kMaxTextBytes)
            return tooLarge;
    }
    int error = 0;
    try {
        text.reserve(std::size_t(expected) + 1);
        switch (ReadUpToLimit(fd.Get(), text, error)) {
            case CReadEnd::Whole:
                return "";
            case CReadEnd::TooLarge:
                text.clear();
                return tooLarge;
            case CReadEnd::Failed:
                break;
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        return "not enough memory to read " + source;
    }
    text.clear();
    return "cannot read " + source + ": " + std::strerror(error);
}

}  // namespace vitrelle
