// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vitrelle {

// Why the settings store could not be opened or did not take a write.
enum class CStoreFailure {
    None,
    Locked,        // another program held the lock for the whole wait
    NotAStore,     // the file is not a database, or a database of something else
    DiskFull,      // no room for the write (a full disk, a quota, a file size limit)
    NameTooLong,   // a section or value name longer than the store accepts
    ForeignOwner,  // the settings folder or a store file belongs to another user
    SymbolicLink,  // the settings folder, the company folder or a store file is a symbolic link
    Failed,        // anything else; `detail` says what
};

// The outcome of opening the store or of one write: nothing when it worked, else the reason with
// what a message needs. Converts to true only on success, so `if (!store.WriteInt(...))` reads as
// before.
struct CStoreResult {
    CStoreFailure failure = CStoreFailure::None;
    std::filesystem::path path;  // the folder or file concerned (ForeignOwner, SymbolicLink, NotAStore)
    bool isFolder = false;       // ForeignOwner, SymbolicLink: `path` is a folder, not a store file
    std::uint32_t owner = 0;     // ForeignOwner: the uid that owns `path`
    std::size_t nameUnits = 0;   // NameTooLong: the length of the longer name, in code units
    int waitedMs = 0;            // Locked: how long the write waited for the lock
    std::string detail;          // NotAStore, Failed: what SQLite or the system said

    bool Ok() const { return failure == CStoreFailure::None; }
    explicit operator bool() const { return Ok(); }
};

// The reason as an English phrase without a leading capital, for messages such as
// "could not store the profile "x": <reason>". `quote` puts a path in quotes; the default adds
// plain double quotes. Empty for success.
using CQuoteFunction = std::string (*)(std::string_view);
std::string DescribeStoreFailure(const CStoreResult& result, CQuoteFunction quote = nullptr);

}  // namespace vitrelle
