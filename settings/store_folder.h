// SPDX-License-Identifier: MIT
#pragma once

#include "store_result.h"

#include <filesystem>

namespace vitrelle {

// Makes the settings folder and the company folder above it when they are missing and checks that
// both are real folders (not symbolic links) of the user running the program; the settings folder
// is made private (mode 0700). A folder of another user is refused before anything is created or
// changed in it. The folders above the company folder are the user's configuration folder: made
// when missing, otherwise neither checked nor changed, and links among them are followed.
// `resolved` is the settings folder reached without any link, for SQLite, which refuses links.
CStoreResult PrepareSettingsFolder(const std::filesystem::path& folder, std::filesystem::path& resolved);

// Checks the store file and its -wal and -shm companions, those that exist: each must be a
// regular file of the user's own, not a symbolic link.
CStoreResult CheckStoreFiles(const std::filesystem::path& file);

}  // namespace vitrelle
