// SPDX-License-Identifier: MIT
#include "extraction_folder.h"

#include "display_text.h"
#include "file_time.h"
#include "messages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace pakrun {

namespace {

// Prepares a private folder and copies byte ranges of an open file into it. Open has to succeed
// first, because it sets the descriptors the other operations use: folderFd_ for the lock and the
// files, tempFd_ for removing the folder itself. ExtractFile then alternates ReadFully and
// WriteFully over one buffer until the range is copied.
CStepResult CannotCreate(const std::string& path)
{
    return CStepResult::Fail(kMsgCreateTemp + Printable(path));
}

// Fills the whole buffer unless the file ends or fails first.
bool ReadFully(int fd, std::uint8_t* data, std::size_t count, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, data + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the requested range did, which counts as a failure just
        // like a read error.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const std::uint8_t* data, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // A write may take fewer bytes than offered, so the loop continues with the rest.
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

CStepResult CExtractionFolder::Open(const std::string& tempFolder, const std::string& name)
{
    // Both are set before anything can fail, since the failure texts need path_.
    name_ = name;
    path_ = JoinPath(tempFolder, name);
    tempFd_.Reset(::open(tempFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!tempFd_.IsValid())
        return CannotCreate(path_);
    // An existing entry is no error at this point; whether it may be reused is decided after it
    // has been opened.
    if (::mkdirat(tempFd_.Get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return CannotCreate(path_);
    folderFd_.Reset(::openat(tempFd_.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderFd_.IsValid())
        return CannotCreate(path_);
    // Checked on the opened folder itself, so it cannot be swapped between check and use.
    struct stat info {};
    // Any group or other permission bit refuses the folder: 0755 & 077 leaves 055, while 0700
    // leaves 0.
    if (::fstat(folderFd_.Get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        folderFd_.Reset();
        return CannotCreate(path_);
    }
    return CStepResult::Ok();
}

bool CExtractionFolder::Lock()
{
    // The lock belongs to the open folder, so it lasts until that is closed and needs no unlock
    // call. LOCK_NB makes a busy folder fail at once instead of waiting.
    return ::flock(folderFd_.Get(), LOCK_EX | LOCK_NB) == 0;
}

CStepResult CExtractionFolder::ExtractFile(int ownFd, std::uint32_t offset, std::uint32_t size, std::uint64_t fileTime,
                                           const std::string& name, mode_t mode) const
{
    // O_NONBLOCK keeps a planted FIFO from stalling the open; it is then refused as not regular.
    CUniqueFd target(::openat(folderFd_.Get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    struct stat info {};
    // The mode given to openat is reduced by the umask and ignored for an existing file, so fchmod
    // sets it exactly.
    if (!target.IsValid() || ::fstat(target.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fchmod(target.Get(), mode) != 0)
        return CannotCreate(PathOf(name));

    std::vector<std::uint8_t> buffer(std::min<std::size_t>(size, kChunkSize));
    std::uint64_t done = 0;
    while (done < size) {
        // A size of 2,500,000 is copied as 1,048,576, 1,048,576 and 402,848 bytes; a size of 0
        // skips the loop and leaves an empty file.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kChunkSize));
        if (!ReadFully(ownFd, buffer.data(), chunk, std::uint64_t(offset) + done))
            return CStepResult::Fail(kMsgReadOwnFile);
        if (!WriteFully(target.Get(), buffer.data(), chunk))
            return CStepResult::Fail(kMsgWriteTemp);
        done += chunk;
    }

    // Set after the last write, because writing would change the modification time again. The
    // access time is left alone.
    const timespec times[2] = {{0, UTIME_OMIT}, TimespecFromFileTime(fileTime)};
    ::futimens(target.Get(), times);
    return CStepResult::Ok();
}

void CExtractionFolder::RemoveFile(const std::string& name) const
{
    ::unlinkat(folderFd_.Get(), name.c_str(), 0);
}

// The folder is an entry of the temporary folder, hence tempFd_. Its files have to be removed
// first.
void CExtractionFolder::RemoveFolder() const
{
    ::unlinkat(tempFd_.Get(), name_.c_str(), AT_REMOVEDIR);
}

}  // namespace pakrun
