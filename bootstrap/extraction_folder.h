// SPDX-License-Identifier: MIT
#pragma once

#include "step_result.h"
#include "unique_fd.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pakrun {

// folder + "/" + name without doubling a trailing separator; an empty folder gives the name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The folder in the user's temporary folder that receives the carried files. It is private to
// the user, and every file in it is reached through the folder's descriptor, so neither a link
// planted in the shared temporary folder nor one inside is ever followed.
class CExtractionFolder {
public:
    // Creates the folder with mode 0700, or reuses one that is a real folder (not a link) owned
    // by this user with no access for others. The failure text names the folder.
    CStepResult Open(const std::string& tempFolder, const std::string& name);

    // Claims the folder for this run; false while another bootstrapper is extracting into it or
    // waiting for an installer started from it.
    bool Lock();

    // Copies size bytes from offset of ownFd into the file name (replaced if it exists, refused
    // if it is not a regular file), in chunks of at most 1 MiB, then gives it the FILETIME as its
    // modification time. On failure the partial file stays.
    CStepResult ExtractFile(int ownFd, std::uint32_t offset, std::uint32_t size, std::uint64_t fileTime,
                            const std::string& name, mode_t mode) const;

    // Clean-up after the installer; failures are ignored, and the folder goes only when empty.
    void RemoveFile(const std::string& name) const;
    void RemoveFolder() const;

    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& name) const { return JoinPath(path_, name); }
    int Fd() const { return folderFd_.Get(); }

    static constexpr std::size_t kChunkSize = 1 << 20;

private:
    CUniqueFd tempFd_;
    CUniqueFd folderFd_;
    std::string name_;
    std::string path_;
};

}  // namespace pakrun
