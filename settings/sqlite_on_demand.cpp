// SPDX-License-Identifier: MIT
// SQLite is opened when the store is first used rather than when the program starts: most runs
// of vitrelle-render never touch a profile, and every library loaded at start-up costs each run.
// The functions the store calls are defined here and pass the call on to the library.
#include "on_demand_library.h"

#include <sqlite3.h>

#define VITRELLE_FORWARD(ret, name, params, args) \
    VITRELLE_FORWARD_ON_DEMAND(VITRELLE_SQLITE_SONAME, ret, name, params, args)

VITRELLE_FORWARD(int, sqlite3_open_v2, (const char* file, sqlite3** db, int flags, const char* vfs),
                 (file, db, flags, vfs))
VITRELLE_FORWARD(int, sqlite3_busy_timeout, (sqlite3 * db, int ms), (db, ms))
VITRELLE_FORWARD(int, sqlite3_extended_result_codes, (sqlite3 * db, int on), (db, on))
VITRELLE_FORWARD(int, sqlite3_file_control, (sqlite3 * db, const char* name, int op, void* arg), (db, name, op, arg))
VITRELLE_FORWARD(int, sqlite3_get_autocommit, (sqlite3 * db), (db))
VITRELLE_FORWARD(int, sqlite3_system_errno, (sqlite3 * db), (db))
VITRELLE_FORWARD(const char*, sqlite3_errmsg, (sqlite3 * db), (db))
VITRELLE_FORWARD(const char*, sqlite3_errstr, (int code), (code))
VITRELLE_FORWARD(int, sqlite3_exec,
                 (sqlite3 * db, const char* sql, int (*callback)(void*, int, char**, char**), void* arg, char** error),
                 (db, sql, callback, arg, error))
VITRELLE_FORWARD(int, sqlite3_prepare_v2,
                 (sqlite3 * db, const char* sql, int bytes, sqlite3_stmt** stmt, const char** tail),
                 (db, sql, bytes, stmt, tail))
VITRELLE_FORWARD(int, sqlite3_step, (sqlite3_stmt * stmt), (stmt))
VITRELLE_FORWARD(int, sqlite3_reset, (sqlite3_stmt * stmt), (stmt))
VITRELLE_FORWARD(int, sqlite3_bind_blob, (sqlite3_stmt * stmt, int index, const void* data, int n, void (*free)(void*)),
                 (stmt, index, data, n, free))
VITRELLE_FORWARD(int, sqlite3_bind_int, (sqlite3_stmt * stmt, int index, int value), (stmt, index, value))
VITRELLE_FORWARD(int, sqlite3_bind_int64, (sqlite3_stmt * stmt, int index, sqlite3_int64 value), (stmt, index, value))
VITRELLE_FORWARD(const void*, sqlite3_column_blob, (sqlite3_stmt * stmt, int column), (stmt, column))
VITRELLE_FORWARD(int, sqlite3_column_bytes, (sqlite3_stmt * stmt, int column), (stmt, column))
VITRELLE_FORWARD(int, sqlite3_column_int, (sqlite3_stmt * stmt, int column), (stmt, column))
VITRELLE_FORWARD(sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * stmt, int column), (stmt, column))

// Closing no connection and finalising no statement do nothing, as SQLite defines them. The store
// does both after the library could not be loaded, so they are answered without it.
extern "C" int sqlite3_close(sqlite3* db)
{
    if (db == nullptr)
        return SQLITE_OK;
    static const auto real =
        vitrelle::OnDemandFunction<decltype(&sqlite3_close)>(VITRELLE_SQLITE_SONAME, "sqlite3_close");
    return real(db);
}

extern "C" int sqlite3_finalize(sqlite3_stmt* stmt)
{
    if (stmt == nullptr)
        return SQLITE_OK;
    static const auto real =
        vitrelle::OnDemandFunction<decltype(&sqlite3_finalize)>(VITRELLE_SQLITE_SONAME, "sqlite3_finalize");
    return real(stmt);
}
