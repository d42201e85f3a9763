// SPDX-License-Identifier: MIT
#include "store_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

// Readies the settings folder and vets the store files, so that SQLite is only pointed at real
// files of the user's own. PrepareSettingsFolder resolves the links above the company folder, then
// passes the company folder and the settings folder, in that order, to PrepareOne, which makes and
// checks one level. CheckStoreFiles looks at the database and its companions and changes nothing.
// Both return the first failure as a CStoreResult; a default one means success.
CStoreResult Failed(std::string detail)
{
    CStoreResult result;
    result.failure = CStoreFailure::Failed;
    result.detail = std::move(detail);
    return result;
}

CStoreResult CannotCreate(const fs::path& folder, int error)
{
    return Failed("cannot create the folder " + folder.string() + ": " + std::strerror(error));
}

CStoreResult Foreign(const fs::path& path, bool isFolder, uid_t owner)
{
    CStoreResult result;
    result.failure = CStoreFailure::ForeignOwner;
    result.path = path;
    result.isFolder = isFolder;
    result.owner = owner;
    return result;
}

// A descriptor that closes itself.
class CFolderHandle {
public:
    explicit CFolderHandle(const fs::path& folder)
    {
        // PrepareOne reads errno straight after construction, so nothing that could overwrite it
        // may follow these opens.
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A folder of ours that we may not list can still be examined and repaired.
        if (fd_ < 0 && errno == EACCES)
            fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ~CFolderHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CFolderHandle(const CFolderHandle&) = delete;
    CFolderHandle& operator=(const CFolderHandle&) = delete;

    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

CStoreResult Link(const fs::path& path, bool isFolder)
{
    CStoreResult result;
    result.failure = CStoreFailure::SymbolicLink;
    result.path = path;
    result.isFolder = isFolder;
    return result;
}

// Makes `folder` when missing and checks the folder that is there through one descriptor, opened
// without following a link, so that what is checked is what gets changed; `makePrivate` then
// sets its mode to 0700.
CStoreResult PrepareOne(const fs::path& folder, bool makePrivate)
{
    // EEXIST is no failure here: whatever already has the name, a link included, is examined
    // below.
    if (::mkdir(folder.c_str(), makePrivate ? 0700 : 0777) != 0 && errno != EEXIST)
        return CannotCreate(folder, errno);
    // Looks at the name itself, so a link is reported as a link before the open below refuses it.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return Link(folder, true);
    const CFolderHandle handle(folder);
    if (handle.Get() < 0)
        return errno == ELOOP ? Link(folder, true) : CannotCreate(folder, errno);
    if (::fstat(handle.Get(), &info) != 0)
        return CannotCreate(folder, errno);
    // Comes before the mode change, so a folder of another user keeps its mode.
    if (info.st_uid != ::geteuid())
        return Foreign(folder, true, info.st_uid);
    // Settings are the user's own business.
    if (makePrivate && (info.st_mode & 07777) != 0700 && ::fchmod(handle.Get(), 0700) != 0)
        ::chmod(folder.c_str(), 0700);
    return {};
}

}  // namespace

CStoreResult PrepareSettingsFolder(const fs::path& folder, fs::path& resolved)
{
    // For "/cfg/A/B/", normalising keeps the trailing slash and the file name is empty; one step
    // up gives "/cfg/A/B", hence company "/cfg/A" and base "/cfg".
    fs::path own = folder.lexically_normal();
    if (own.filename().empty())
        own = own.parent_path();
    const fs::path company = own.parent_path();
    fs::path base = company.parent_path();
    std::error_code ec;
    if (!base.empty())
        fs::create_directories(base, ec);
    // Only the base is resolved. If "/cfg" links to "/data/cfg", the result is "/data/cfg/A/B". A
    // relative "A/B" has an empty base and starts from the current folder.
    if (!ec)
        base = fs::canonical(base.empty() ? fs::path(".") : base, ec);
    if (ec)
        return Failed("cannot create the folder " + company.parent_path().string() + ": " + ec.message());
    fs::path parent = base;
    // A bare "B" has no company part, so that check is skipped and B goes into the current folder.
    if (!company.empty()) {
        parent = base / company.filename();
        if (CStoreResult result = PrepareOne(parent, false); !result)
            return result;
    }
    resolved = parent / own.filename();
    return PrepareOne(resolved, true);
}

CStoreResult CheckStoreFiles(const fs::path& file)
{
    // The empty suffix stands for the store file itself; the others are appended to its name, as
    // in "x.db-wal".
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path path = file;
        path += suffix;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            // A missing file is normal, for instance before the first run.
            if (errno == ENOENT)
                continue;
            return Failed("cannot examine " + path.string() + ": " + std::strerror(errno));
        }
        // Tested before the owner, so another user's link is reported as a link.
        if (S_ISLNK(info.st_mode))
            return Link(path, false);
        if (info.st_uid != ::geteuid())
            return Foreign(path, false, info.st_uid);
        if (!S_ISREG(info.st_mode))
            return Failed(path.string() + " is not a regular file");
    }
    return {};
}

}  // namespace vitrelle
