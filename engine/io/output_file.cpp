// SPDX-License-Identifier: MIT
#include "output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

namespace vitrelle {

namespace {

// The kernel's own limit on the links one lookup follows.
constexpr int kMaxLinks = 40;
constexpr long kUsualNameMax = 255;

std::string ErrnoText(int error = errno)
{
    return std::strerror(error);
}

// A descriptor closed when it goes out of scope; Close() closes it earlier to see the error.
class CFd {
public:
    CFd() = default;
    explicit CFd(int fd) : fd_(fd) {}
    ~CFd() { Reset(-1); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // False, with errno set, when closing reports an error (a delayed write error, say).
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    // Takes `fd` in place of the descriptor held, which is closed.
    void Reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Writing into a pipe whose reader has gone raises SIGPIPE, which would end the program (the
// editor included). Held back while this object lives, the write fails with EPIPE instead.
class CSigpipeHold {
public:
    CSigpipeHold()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~CSigpipeHold()
    {
        // Our own SIGPIPE is taken off before the mask opens again; one already pending stays.
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    CSigpipeHold(const CSigpipeHold&) = delete;
    CSigpipeHold& operator=(const CSigpipeHold&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A descriptor left non-blocking by whoever opened it: wait until it takes more.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                    return false;
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

struct CPlace {
    std::string folder;
    std::string name;
};

CPlace Split(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// /dev/stdout and its kin name a descriptor the program already holds, not a file to replace:
// like the shell, write to that descriptor (at its offset, in its append mode).
std::optional<int> DescriptorOf(const std::string& path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (!path.starts_with(prefix))
            continue;
        const std::string number = path.substr(prefix.size());
        if (!number.empty() && number.size() <= 9 && number.find_first_not_of("0123456789") == std::string::npos)
            return std::atoi(number.c_str());
    }
    return std::nullopt;
}

mode_t CurrentUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    // Without /proc the mask can only be read by setting it for a moment.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string RandomSuffix()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[6];
    if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
        static unsigned counter = 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t mix =
            std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 24) ^ (std::uint64_t(++counter) << 44);
        for (unsigned char& b : raw) {
            b = static_cast<unsigned char>(mix);
            mix = (mix >> 8) | (mix << 56);
        }
    }
    std::string suffix;
    for (const unsigned char b : raw)
        suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

// Creates ".NAME.XXXXXX" beside the target, or ".vitrelle-XXXXXX" when that would be longer than
// the folder allows a name to be. Never opens anything that is already there, a link included.
int CreateTemp(int folder, const std::string& name, std::string& tempName)
{
    long nameMax = ::fpathconf(folder, _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = kUsualNameMax;
    const std::string stem = name.size() + 8 <= static_cast<std::size_t>(nameMax) ? "." + name + "." : ".vitrelle-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = stem + RandomSuffix();
        const int fd = ::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the temporary file the replaced file's permission bits (or the usual ones for a new
// file) and, where allowed, its owner and group, then the bytes, flushed to disk.
std::string FillTemp(int fd, const struct stat* existing, const std::vector<std::uint8_t>& bytes)
{
    mode_t mode = 0666 & ~CurrentUmask();
    if (existing != nullptr) {
        // Only root may give the file away; a member of the file's group may still keep the group.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0) {
            // The file becomes ours, with the old permission bits.
        }
        mode = existing->st_mode & 07777;
    }
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes))
        return ErrnoText();
    // The data must be on disk before the rename makes it the file: after a crash the target
    // then holds either the old or the whole new contents, never an empty file.
    if (::fsync(fd) != 0)
        return ErrnoText();
    return "";
}

int OpenFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may write and enter but not list still takes the file; it is just not flushed.
    if (fd < 0 && errno == EACCES)
        return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// Writes `bytes` into a new temporary file in the folder of `path` (with the mode of `existing`),
// flushed and closed; on success `folder` is that folder and `tempName` the file's name in it.
std::string WriteTempBeside(const std::string& path, const struct stat* existing,
                            const std::vector<std::uint8_t>& bytes, CFd& folder, std::string& tempName)
{
    const CPlace place = Split(path);
    if (place.name.empty() || place.name == "." || place.name == "..")
        return "not a file name";
    folder.Reset(OpenFolder(place.folder));
    if (!folder)
        return ErrnoText();
    CFd temp(CreateTemp(folder.Get(), place.name, tempName));
    if (!temp)
        return ErrnoText();
    std::string error = FillTemp(temp.Get(), existing, bytes);
    if (!temp.Close() && error.empty())
        error = ErrnoText();
    if (!error.empty())
        ::unlinkat(folder.Get(), tempName.c_str(), 0);
    return error;
}

// How far a replacement goes to outlast a power cut. The file's own flush comes before the
// rename in both: without it a crash could leave the name on an empty or partial file, and it is
// where a late write error (an I/O error, a network file system out of space or quota) shows,
// which must not be reported as success.
enum class CDurability {
    Contents,  // the rename may be lost in a crash, leaving the old file (or none) whole
    Name,      // the folder is flushed too, so that the rename itself lasts
};

// Replaces the regular file (or nothing) at `path` through a temporary file renamed over it.
std::string ReplaceRegular(const std::string& path, const struct stat* existing, const std::vector<std::uint8_t>& bytes,
                           CDurability durability)
{
    CFd folder;
    std::string tempName;
    if (std::string error = WriteTempBeside(path, existing, bytes, folder, tempName); !error.empty())
        return error;
    const std::string target = Split(path).name;
    if (::renameat(folder.Get(), tempName.c_str(), folder.Get(), target.c_str()) != 0) {
        const std::string error = ErrnoText();
        ::unlinkat(folder.Get(), tempName.c_str(), 0);
        return error;
    }
    // A file system that cannot flush a folder has nothing to say.
    if (durability == CDurability::Name)
        ::fsync(folder.Get());
    return "";
}

std::string WriteToDescriptor(int fd, const std::vector<std::uint8_t>& bytes)
{
    const CSigpipeHold hold;
    return WriteAll(fd, bytes) ? "" : ErrnoText();
}

// Writes into a FIFO or a character device as it is, without creating or truncating anything.
std::string WriteInto(const std::string& path, bool fifo, const std::vector<std::uint8_t>& bytes)
{
    // Non-blocking, opening a FIFO nobody reads fails at once instead of waiting for a reader
    // that may never come (the editor would hang with it).
    CFd fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return fifo && errno == ENXIO ? "no process is reading the FIFO" : ErrnoText();
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return ErrnoText();
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        return "it was replaced by another kind of file while being opened";
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ErrnoText();
    std::string error = WriteToDescriptor(fd.Get(), bytes);
    if (!fd.Close() && error.empty())
        error = ErrnoText();
    return error;
}

std::string WriteIntoExisting(const std::string& path, const struct stat& st, const std::vector<std::uint8_t>& bytes)
{
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (S_ISSOCK(st.st_mode))
        return "it is a socket, which cannot be opened as a file";
    if (S_ISBLK(st.st_mode))
        return "it is a block device; an image is not written onto a disk";
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))
        return WriteInto(path, S_ISFIFO(st.st_mode), bytes);
    return "it is not a file that can be written";
}

// Follows `path` while it names a symbolic link and returns the last name, which `st` describes
// when `exists`. A link is read relative to the folder it lies in.
std::string ResolveLinks(std::string path, struct stat& st, bool& exists, std::string& error)
{
    for (int depth = 0; depth <= kMaxLinks; ++depth) {
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = ErrnoText();
                return "";
            }
            exists = false;
            return path;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return path;
        }
        std::string link(4096, '\0');
        ssize_t n;
        while ((n = ::readlink(path.c_str(), link.data(), link.size())) == static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        if (n <= 0) {
            error = ErrnoText(n == 0 ? ENOENT : errno);
            return "";
        }
        link.resize(static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : Split(path).folder + "/" + link;
    }
    error = ErrnoText(ELOOP);
    return "";
}

}  // namespace

std::string WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (path.empty())
        return "not a file name";
    if (const std::optional<int> fd = DescriptorOf(path))
        return WriteToDescriptor(*fd, bytes);
    // Anything but a regular file is looked at through its links as the kernel follows them,
    // which also reaches the pipes and terminals behind /proc's descriptor links.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return WriteIntoExisting(path, st, bytes);
    } else if (errno != ENOENT) {
        return ErrnoText();
    }
    bool exists = false;
    std::string error;
    const std::string target = ResolveLinks(path, st, exists, error);
    if (!error.empty())
        return error;
    if (exists && !S_ISREG(st.st_mode))
        return WriteIntoExisting(target, st, bytes);
    // An image or an export can be made again: the folder's flush (a journal commit, often
    // longer than the rest of a small run) buys only that the new name survives a power cut in
    // the next seconds, which image tools do not wait for.
    return ReplaceRegular(target, exists ? &st : nullptr, bytes, CDurability::Contents);
}

std::string ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    struct stat st {};
    const bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return ReplaceRegular(path, regular ? &st : nullptr, bytes, CDurability::Name);
}

std::string WriteToStdout(const std::vector<std::uint8_t>& bytes)
{
    if (!WriteAll(STDOUT_FILENO, bytes))
        return ErrnoText();
    return "";
}

std::string StageOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes, CStagedOutput& staged)
{
    staged = CStagedOutput{path, ""};
    // Links, descriptors, pipes, devices and what cannot be looked at go to WriteOutputFile.
    if (path.empty() || DescriptorOf(path))
        return "";
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if ((!exists && errno != ENOENT) || (exists && !S_ISREG(st.st_mode)))
        return "";
    const CPlace place = Split(path);
    if (place.name.empty() || place.name == "." || place.name == "..")
        return "";
    CFd folder;
    std::string tempName;
    if (std::string error = WriteTempBeside(path, exists ? &st : nullptr, bytes, folder, tempName); !error.empty())
        return error;
    staged.tempPath = place.folder + "/" + tempName;
    return "";
}

std::string CommitOutputFile(const CStagedOutput& staged, const std::vector<std::uint8_t>& bytes)
{
    if (staged.tempPath.empty())
        return WriteOutputFile(staged.path, bytes);
    if (::rename(staged.tempPath.c_str(), staged.path.c_str()) != 0) {
        const std::string error = ErrnoText();
        ::unlink(staged.tempPath.c_str());
        return error;
    }
    return "";
}

void FlushFolderOf(const std::string& path)
{
    CFd folder(OpenFolder(Split(path).folder));
    if (folder)
        ::fsync(folder.Get());
}

}  // namespace vitrelle
