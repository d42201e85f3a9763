// SPDX-License-Identifier: MIT
#pragma once

#include "store_result.h"

#include <filesystem>
#include <string>

struct sqlite3;

namespace vitrelle {

// How the settings store talks to SQLite: opening a connection to the store file, for writing or
// for reading only, and telling why SQLite refused something.
enum class CConnectionMode { ReadWrite, ReadOnly };

// Opens `file` and makes it ready: for writing it is created when missing, switched to WAL and
// given the store's table; for reading only it is opened without writing anything, so that it
// works on a full disk. Either way its structure is checked. On SQLITE_OK `db` is the connection,
// unless the file is a sound database of something else: then `db` is null and `notAStore` says
// why. On another code `db` is still set (for the message) and the caller closes it.
int OpenStoreConnection(const std::filesystem::path& file, CConnectionMode mode, int lockWaitMs, sqlite3*& db,
                        std::string& notAStore);

// Whether the code says the file is damaged or not a database at all.
bool IsDamageCode(int code);

// The reason for the failure `code` on `db` (which may be null), for the store file `file`.
CStoreResult ClassifyStoreError(sqlite3* db, int code, const std::filesystem::path& file, int lockWaitMs);

}  // namespace vitrelle
