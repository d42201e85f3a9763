// SPDX-License-Identifier: MIT
#include "store_connection.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS value ("
    " seq INTEGER PRIMARY KEY,"
    " section BLOB NOT NULL,"
    " name BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB,"
    " UNIQUE (section, name))";
const std::vector<std::string> kColumns = {"seq", "section", "name", "type", "data"};

// SQLITE_OK when the database's structure is sound, SQLITE_CORRUPT when the check found damage,
// or the error that stopped the check.
int QuickCheck(sqlite3* db)
{
    bool sound = true;
    auto collect = [](void* flag, int columns, char** values, char**) -> int {
        if (columns < 1 || values[0] == nullptr || std::strcmp(values[0], "ok") != 0) {
            *static_cast<bool*>(flag) = false;
        }
        return 0;
    };
    int rc = sqlite3_exec(db, "PRAGMA quick_check", collect, &sound, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    return sound ? SQLITE_OK : SQLITE_CORRUPT;
}

// Looks at what the database holds: the store's table (`empty` false), nothing yet (`empty`
// true), or something else (`notAStore` says what). Returns the error that stopped the look.
int InspectNow(sqlite3* db, bool& empty, std::string& notAStore)
{
    std::vector<std::string> columns;
    auto collectColumn = [](void* names, int count, char** values, char**) -> int {
        if (count > 1 && values[1] != nullptr)
            static_cast<std::vector<std::string>*>(names)->push_back(values[1]);
        return 0;
    };
    int rc = sqlite3_exec(db, "PRAGMA table_info(value)", collectColumn, &columns, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    int tables = 0;
    auto count = [](void* n, int, char** values, char**) -> int {
        *static_cast<int*>(n) = values[0] != nullptr ? std::atoi(values[0]) : 0;
        return 0;
    };
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", count, &tables, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    empty = tables == 0;
    if (columns.empty() && !empty)
        notAStore = "it is a database of something else";
    else if (!columns.empty() && columns != kColumns)
        notAStore = "its table \"value\" has other columns";
    return SQLITE_OK;
}

// The same look in one read transaction: another program making the store at this moment commits
// its table either before or after it, never between the two questions (which would show tables
// but not ours, a database of something else).
int Inspect(sqlite3* db, bool& empty, std::string& notAStore)
{
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = InspectNow(db, empty, notAStore);
    const int end = sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return rc != SQLITE_OK ? rc : end;
}

// A reader of a WAL database needs the -shm file to exist; on a full disk it cannot be grown,
// but an empty one can still be made, and SQLite then keeps the index in memory.
void EnsureSharedMemoryFile(const fs::path& file)
{
    fs::path shm = file;
    shm += "-shm";
    const int fd = ::open(shm.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// file:/abs/path?readonly_shm=1, with every byte but letters, digits, "-._~/" percent-encoded.
std::string ReadOnlyUri(const fs::path& file)
{
    std::error_code ec;
    const std::string path = fs::absolute(file, ec).string();
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) != 0 || std::strchr("-._~/", c) != nullptr) {
            uri.push_back(char(c));
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += {'%', kHex[c >> 4], kHex[c & 15]};
        }
    }
    return uri + "?readonly_shm=1";
}

int Prepare(sqlite3* db, CConnectionMode mode, std::string& notAStore)
{
    bool empty = false;
    int rc = Inspect(db, empty, notAStore);
    if (rc != SQLITE_OK || !notAStore.empty())
        return rc;
    if (mode == CConnectionMode::ReadWrite) {
        // WAL lets a reader and a writer work at once; NORMAL synchronisation in WAL mode never
        // corrupts the file, a power cut at worst loses the last writes.
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    return rc == SQLITE_OK ? QuickCheck(db) : rc;
}

// The errno behind an I/O error. SQLite keeps it per file, and the one it reports for the
// connection may be stale, so the write-ahead log's own is asked as well.
bool NoSpaceLeft(sqlite3* db)
{
    auto noSpace = [](int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; };
    if (db == nullptr)
        return false;
    if (noSpace(sqlite3_system_errno(db)))
        return true;
    int error = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && noSpace(error))
        return true;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log != nullptr &&
        log->pMethods != nullptr) {
        error = 0;
        if (log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK && noSpace(error))
            return true;
    }
    return false;
}

}  // namespace

int OpenStoreConnection(const fs::path& file, CConnectionMode mode, int lockWaitMs, sqlite3*& db,
                        std::string& notAStore)
{
    db = nullptr;
    notAStore.clear();
    int rc = SQLITE_OK;
    if (mode == CConnectionMode::ReadWrite) {
        rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    } else {
        EnsureSharedMemoryFile(file);
        rc = sqlite3_open_v2(ReadOnlyUri(file).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, lockWaitMs);
    rc = Prepare(db, mode, notAStore);
    if (rc == SQLITE_OK && !notAStore.empty()) {
        sqlite3_close(db);
        db = nullptr;
    }
    return rc;
}

bool IsDamageCode(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

CStoreResult ClassifyStoreError(sqlite3* db, int code, const fs::path& file, int lockWaitMs)
{
    CStoreResult result;
    const int primary = code & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        result.failure = CStoreFailure::Locked;
        result.waitedMs = lockWaitMs;
    } else if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && NoSpaceLeft(db))) {
        result.failure = CStoreFailure::DiskFull;
        result.path = file;
    } else if (IsDamageCode(code)) {
        result.failure = CStoreFailure::NotAStore;
        result.path = file;
        result.detail = sqlite3_errstr(code);
    } else {
        result.failure = CStoreFailure::Failed;
        result.detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
    return result;
}

}  // namespace vitrelle
