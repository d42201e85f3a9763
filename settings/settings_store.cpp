// SPDX-License-Identifier: MIT
#include "settings_store.h"

#include "store_connection.h"
#include "store_folder.h"

#include "on_demand_library.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ctime>
#include <system_error>
#include <thread>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

// Section and value names are stored as UTF-16LE bytes so that every code unit, a lone surrogate
// included, comes back exactly as it was written.
std::string Utf16Bytes(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::u16string FromUtf16Bytes(const void* data, int size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::u16string text;
    if (bytes == nullptr || size <= 0) {
        return text;
    }
    text.reserve(size / 2);
    for (int i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

// A prepared statement that finalises itself.
class CStatement {
public:
    CStatement(sqlite3* db, const char* sql)
    {
        if (db != nullptr)
            code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (code_ != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~CStatement() { sqlite3_finalize(stmt_); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Binds the bytes as a blob; SQLITE_TRANSIENT because callers pass temporaries.
    void BindBlob(int index, const std::string& bytes)
    {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    void BindKey(std::u16string_view section, std::u16string_view name)
    {
        BindBlob(1, Utf16Bytes(section));
        BindBlob(2, Utf16Bytes(name));
    }
    int Step() { return sqlite3_step(stmt_); }
    // Why preparing failed (SQLITE_MISUSE when there was no database).
    int Code() const { return code_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_MISUSE;
};

std::string Timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// A name beside `file` that nothing uses yet: settings.sqlite3.damaged-20261217-193000, with a
// counter behind it when that exists too.
fs::path FreeDamagedName(const fs::path& file)
{
    std::string base = file.filename().string() + ".damaged-" + Timestamp();
    fs::path candidate = file.parent_path() / base;
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec); ++n) {
        candidate = file.parent_path() / (base + "-" + std::to_string(n));
    }
    return candidate;
}

// Whether a store that failed to open for writing with `rc` is worth opening for reading: when
// what failed was writing (a full disk, a read-only medium), not finding or understanding the file.
bool CanStillBeRead(const CStoreResult& why, int rc)
{
    const int primary = rc & 0xFF;
    return why.failure == CStoreFailure::DiskFull || primary == SQLITE_IOERR || primary == SQLITE_READONLY;
}

// The longer of the two names when it is longer than a write accepts, else 0.
std::size_t TooLongName(std::u16string_view section, std::u16string_view name)
{
    const std::size_t longer = std::max(section.size(), name.size());
    return longer > CSettingsStore::kMaxNameUnits ? longer : 0;
}

}  // namespace

fs::path CSettingsStore::DefaultFolder()
{
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr && home[0] != '\0' ? home : "/") / ".config";
    }
    return base / "Quillmere" / u8"ヴィトレル(x64)";
}

CSettingsStore::CSettingsStore(fs::path folder) : folder_(std::move(folder))
{
    openFailure_ = OpenDatabase();
    if (!openFailure_) {
        sqlite3_close(db_);
        db_ = nullptr;
        readOnly_ = false;
    }
}

CSettingsStore::~CSettingsStore()
{
    sqlite3_close(db_);
}

void CSettingsStore::SetLockWait(int ms)
{
    lockWaitMs_ = ms;
    if (db_ != nullptr)
        sqlite3_busy_timeout(db_, ms);
}

CStoreResult CSettingsStore::OpenDatabase()
{
    if (CStoreResult folder = PrepareSettingsFolder(folder_, resolved_); !folder) {
        resolved_.clear();
        return folder;
    }
    const fs::path file = File();
    // Without SQLite there is no store: the program goes on without one, as without any store that
    // cannot be opened.
    if (std::string why = OnDemandLibraryError(VITRELLE_SQLITE_SONAME); !why.empty()) {
        CStoreResult result;
        result.failure = CStoreFailure::Failed;
        result.detail = "cannot open " + file.string() + ": SQLite cannot be loaded (" + why + ")";
        return result;
    }
    const auto busyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (CStoreResult files = CheckStoreFiles(file); !files)
            return files;
        sqlite3_close(db_);
        db_ = nullptr;
        std::string notAStore;
        const int rc = OpenStoreConnection(file, CConnectionMode::ReadWrite, lockWaitMs_, db_, notAStore);
        if (rc == SQLITE_OK && notAStore.empty())
            return {};
        if (!notAStore.empty()) {
            // A sound database of something else is not ours to move or change.
            CStoreResult result;
            result.failure = CStoreFailure::NotAStore;
            result.path = file;
            result.detail = notAStore;
            return result;
        }
        // Two programs making a new store at the same moment: setting up the new file (WAL mode,
        // the table) can meet the other's lock where SQLite does not call the busy handler, and
        // fails with SQLITE_BUSY at once. Wait here instead, as long as the handler would.
        if ((rc & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < busyDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --attempt;
            continue;
        }
        CStoreResult why = ClassifyStoreError(db_, rc, file, lockWaitMs_);
        if (why.failure == CStoreFailure::Failed)
            why.detail = "cannot open " + file.string() + ": " + why.detail;
        sqlite3_close(db_);
        db_ = nullptr;
        if (IsDamageCode(rc) && attempt == 0) {
            if (CStoreResult moved = MoveDamagedAside(file); !moved)
                return moved;
            continue;
        }
        // The store cannot be written (a full disk): it may still be read, and writes then say why
        // they fail.
        if (CanStillBeRead(why, rc) && OpenReadOnly()) {
            readOnlyReason_ = why;
            return {};
        }
        return why;
    }
    return ClassifyStoreError(nullptr, SQLITE_CANTOPEN, file, lockWaitMs_);
}

CStoreResult CSettingsStore::MoveDamagedAside(const fs::path& file)
{
    // Not a database, or a broken one: keep it for the user and start afresh. The journal files
    // belong to the damaged file and go with it.
    std::error_code ec;
    fs::path keptAs = FreeDamagedName(file);
    fs::rename(file, keptAs, ec);
    if (ec) {
        CStoreResult result;
        result.failure = CStoreFailure::Failed;
        result.detail = "cannot move the damaged " + file.string() + " aside: " + ec.message();
        return result;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (fs::exists(side, ec)) {
            fs::path sideKept = keptAs;
            sideKept += suffix;
            fs::rename(side, sideKept, ec);
        }
    }
    damagedKeptAs_ = keptAs;
    return {};
}

bool CSettingsStore::OpenReadOnly()
{
    std::string notAStore;
    const int rc = OpenStoreConnection(File(), CConnectionMode::ReadOnly, lockWaitMs_, db_, notAStore);
    if (rc == SQLITE_OK && notAStore.empty()) {
        readOnly_ = true;
        return true;
    }
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
}

CStoreResult CSettingsStore::Writable()
{
    if (db_ == nullptr && !openFailure_)
        return openFailure_;
    if (db_ == nullptr) {
        CStoreResult closed;
        closed.failure = CStoreFailure::Failed;
        closed.detail = "the settings store is closed";
        return closed;
    }
    if (!readOnly_)
        return {};
    // Room may have been made since the store was opened. The reading connection goes first:
    // SQLite shares its read-only view of the -shm file with every connection of the process.
    if (CStoreResult files = CheckStoreFiles(File()); !files)
        return files;
    sqlite3_close(db_);
    db_ = nullptr;
    readOnly_ = false;
    std::string notAStore;
    const int rc = OpenStoreConnection(File(), CConnectionMode::ReadWrite, lockWaitMs_, db_, notAStore);
    if (rc == SQLITE_OK && notAStore.empty()) {
        readOnlyReason_ = {};
        return {};
    }
    sqlite3_close(db_);
    db_ = nullptr;
    OpenReadOnly();
    return readOnlyReason_;
}

CStoreResult CSettingsStore::Classify(int rc) const
{
    return ClassifyStoreError(db_, rc, File(), lockWaitMs_);
}

CStoreResult CSettingsStore::Finish(int rc) const
{
    return rc == SQLITE_DONE || rc == SQLITE_OK ? CStoreResult{} : Classify(rc);
}

std::optional<CSettingsValueType> CSettingsStore::TypeOf(std::u16string_view section, std::u16string_view name) const
{
    CStatement stmt(db_, "SELECT type FROM value WHERE section = ?1 AND name = ?2");
    if (!stmt) {
        return std::nullopt;
    }
    stmt.BindKey(section, name);
    if (stmt.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return static_cast<CSettingsValueType>(sqlite3_column_int(stmt.get(), 0));
}

std::int32_t CSettingsStore::GetInt(std::u16string_view section, std::u16string_view name, std::int32_t def) const
{
    CStatement stmt(db_, "SELECT data FROM value WHERE section = ?1 AND name = ?2 AND type = 1");
    if (!stmt) {
        return def;
    }
    stmt.BindKey(section, name);
    if (stmt.Step() != SQLITE_ROW) {
        return def;
    }
    return static_cast<std::int32_t>(sqlite3_column_int64(stmt.get(), 0));
}

std::u16string CSettingsStore::GetString(std::u16string_view section, std::u16string_view name,
                                         std::u16string_view def) const
{
    CStatement stmt(db_, "SELECT data FROM value WHERE section = ?1 AND name = ?2 AND type = 2");
    if (!stmt) {
        return std::u16string(def);
    }
    stmt.BindKey(section, name);
    if (stmt.Step() != SQLITE_ROW) {
        return std::u16string(def);
    }
    return FromUtf16Bytes(sqlite3_column_blob(stmt.get(), 0), sqlite3_column_bytes(stmt.get(), 0));
}

std::optional<std::vector<std::uint8_t>> CSettingsStore::GetBinary(std::u16string_view section,
                                                                   std::u16string_view name) const
{
    CStatement stmt(db_, "SELECT data FROM value WHERE section = ?1 AND name = ?2 AND type = 3");
    if (!stmt) {
        return std::nullopt;
    }
    stmt.BindKey(section, name);
    if (stmt.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt.get(), 0));
    int size = sqlite3_column_bytes(stmt.get(), 0);
    if (data == nullptr || size <= 0) {
        return std::vector<std::uint8_t>();
    }
    return std::vector<std::uint8_t>(data, data + size);
}

namespace {

// Creates or replaces one value. The upsert keeps the row's place, so a replaced value keeps its
// position in the enumeration order.
constexpr const char* kUpsert =
    "INSERT INTO value (section, name, type, data) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (section, name) DO UPDATE SET type = excluded.type, data = excluded.data";

constexpr const char* kDelete = "DELETE FROM value WHERE section = ?1 AND name = ?2";

CStoreResult NameTooLong(std::size_t units)
{
    CStoreResult result;
    result.failure = CStoreFailure::NameTooLong;
    result.nameUnits = units;
    return result;
}

void BindBytes(sqlite3_stmt* stmt, std::span<const std::uint8_t> bytes)
{
    // A zero-length blob still has to be a blob, not NULL.
    sqlite3_bind_blob(stmt, 4, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

CStoreResult CSettingsStore::Write(const char* sql, std::u16string_view section, std::u16string_view name,
                                   const std::function<void(sqlite3_stmt*)>& bind)
{
    if (const std::size_t units = TooLongName(section, name))
        return NameTooLong(units);
    if (CStoreResult ready = Writable(); !ready)
        return ready;
    CStatement stmt(db_, sql);
    if (!stmt)
        return Classify(stmt.Code());
    stmt.BindKey(section, name);
    if (bind)
        bind(stmt.get());
    return Finish(stmt.Step());
}

CStoreResult CSettingsStore::WriteInt(std::u16string_view section, std::u16string_view name, std::int32_t value)
{
    return Write(kUpsert, section, name, [value](sqlite3_stmt* stmt) {
        sqlite3_bind_int(stmt, 3, static_cast<int>(CSettingsValueType::Integer));
        sqlite3_bind_int64(stmt, 4, value);
    });
}

CStoreResult CSettingsStore::WriteString(std::u16string_view section, std::u16string_view name,
                                         const std::u16string* text)
{
    if (text == nullptr) {
        return DeleteValue(section, name);
    }
    return WriteString(section, name, std::u16string_view(*text));
}

CStoreResult CSettingsStore::WriteString(std::u16string_view section, std::u16string_view name,
                                         std::u16string_view text)
{
    const std::string bytes = Utf16Bytes(text);
    return Write(kUpsert, section, name, [&bytes](sqlite3_stmt* stmt) {
        sqlite3_bind_int(stmt, 3, static_cast<int>(CSettingsValueType::String));
        sqlite3_bind_blob(stmt, 4, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    });
}

CStoreResult CSettingsStore::WriteBinary(std::u16string_view section, std::u16string_view name,
                                         std::span<const std::uint8_t> bytes)
{
    const CSettingsBinaryValue value{name, bytes};
    return WriteBinaries(section, std::span(&value, 1));
}

CStoreResult CSettingsStore::WriteBinaries(std::u16string_view section, std::span<const CSettingsBinaryValue> values)
{
    std::vector<CSettingsBinaryChange> changes;
    changes.reserve(values.size());
    for (const CSettingsBinaryValue& value : values)
        changes.push_back({section, value.name, value.bytes});
    return WriteBinaryChanges(changes);
}

CStoreResult CSettingsStore::WriteBinaryChanges(std::span<const CSettingsBinaryChange> changes)
{
    for (const CSettingsBinaryChange& change : changes) {
        if (const std::size_t units = TooLongName(change.section, change.name))
            return NameTooLong(units);
        if (change.bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            CStoreResult result;
            result.failure = CStoreFailure::Failed;
            result.detail = "a value too large for the settings store";
            return result;
        }
    }
    if (CStoreResult ready = Writable(); !ready)
        return ready;
    if (changes.size() == 1 && !changes.front().erase) {
        return Write(kUpsert, changes.front().section, changes.front().name, [&changes](sqlite3_stmt* stmt) {
            sqlite3_bind_int(stmt, 3, static_cast<int>(CSettingsValueType::Binary));
            BindBytes(stmt, changes.front().bytes);
        });
    }
    // IMMEDIATE takes the write lock at once (waiting for it like any write), so the transaction
    // cannot fail half-way for want of the lock.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return Classify(rc);
    CStatement upsert(db_, kUpsert);
    CStatement erase(db_, kDelete);
    rc = !upsert ? upsert.Code() : !erase ? erase.Code() : SQLITE_DONE;
    for (std::size_t i = 0; i < changes.size() && rc == SQLITE_DONE; ++i) {
        const CSettingsBinaryChange& change = changes[i];
        CStatement& stmt = change.erase ? erase : upsert;
        sqlite3_reset(stmt.get());
        stmt.BindKey(change.section, change.name);
        if (!change.erase) {
            sqlite3_bind_int(stmt.get(), 3, static_cast<int>(CSettingsValueType::Binary));
            BindBytes(stmt.get(), change.bytes);
        }
        rc = stmt.Step();
    }
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    CStoreResult result = Finish(rc);
    // A failed statement may have rolled the transaction back already.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

CStoreResult CSettingsStore::DeleteValue(std::u16string_view section, std::u16string_view name)
{
    return Write(kDelete, section, name, nullptr);
}

std::vector<CSettingsValueInfo> CSettingsStore::EnumValues(std::u16string_view section) const
{
    std::vector<CSettingsValueInfo> values;
    CStatement stmt(db_, "SELECT name, type FROM value WHERE section = ?1 ORDER BY seq");
    if (!stmt) {
        return values;
    }
    stmt.BindBlob(1, Utf16Bytes(section));
    while (stmt.Step() == SQLITE_ROW) {
        CSettingsValueInfo info;
        info.name = FromUtf16Bytes(sqlite3_column_blob(stmt.get(), 0), sqlite3_column_bytes(stmt.get(), 0));
        info.type = static_cast<CSettingsValueType>(sqlite3_column_int(stmt.get(), 1));
        values.push_back(std::move(info));
    }
    return values;
}

CStoreResult CSettingsStore::ClearSection(std::u16string_view section)
{
    if (CStoreResult ready = Writable(); !ready)
        return ready;
    CStatement stmt(db_, "DELETE FROM value WHERE section = ?1");
    if (!stmt)
        return Classify(stmt.Code());
    stmt.BindBlob(1, Utf16Bytes(section));
    return Finish(stmt.Step());
}

bool CSettingsStore::DeleteRoot()
{
    sqlite3_close(db_);
    db_ = nullptr;
    readOnly_ = false;
    // A folder that was refused is someone else's.
    if (openFailure_.failure == CStoreFailure::ForeignOwner || openFailure_.failure == CStoreFailure::SymbolicLink)
        return false;
    const fs::path folder = resolved_.empty() ? folder_ : resolved_;
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) {
        return false;
    }
    // The company folder goes too when no other program of ours keeps anything in it; remove
    // (unlike remove_all) refuses a folder that is not empty.
    fs::path parent = folder.parent_path();
    if (!parent.empty() && fs::is_empty(parent, ec) && !ec) {
        fs::remove(parent, ec);
    }
    return true;
}

}  // namespace vitrelle
