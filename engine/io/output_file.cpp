#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vitrelle {

namespace {

std::string ErrnoText()
{
    return std::strerror(errno);
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return "not a file name";
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return ErrnoText();
    // mkstemp makes the file private; a saved image gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    bool ok = WriteAll(fd, bytes);
    // The data must be on disk before the rename makes it the file: after a crash the target
    // then holds either the old or the whole new contents, never an empty file.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    std::string error = ok ? "" : ErrnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = ErrnoText();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = ErrnoText();
    }
    if (!ok)
        ::unlink(temp.c_str());
    return error;
}

std::string WriteToStdout(const std::vector<std::uint8_t>& bytes)
{
    if (!WriteAll(STDOUT_FILENO, bytes))
        return ErrnoText();
    return "";
}

}  // namespace vitrelle
