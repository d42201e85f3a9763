#include "settings_store.h"

#include <sqlite3.h>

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

// A writer waits this long for another program's lock before giving up; writes are single small
// transactions, so only a stuck program holds a lock this long.
constexpr int kBusyTimeoutMs = 15000;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS value ("
    " seq INTEGER PRIMARY KEY,"
    " section BLOB NOT NULL,"
    " name BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB,"
    " UNIQUE (section, name))";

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
        if (db != nullptr && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            stmt_ = nullptr;
        }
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

private:
    sqlite3_stmt* stmt_ = nullptr;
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

bool NameAllowed(std::u16string_view section, std::u16string_view name)
{
    return section.size() <= CSettingsStore::kMaxNameUnits && name.size() <= CSettingsStore::kMaxNameUnits;
}

bool IsDamageCode(int code)
{
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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
    if (!OpenDatabase()) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

CSettingsStore::~CSettingsStore()
{
    sqlite3_close(db_);
}

bool CSettingsStore::Execute(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CSettingsStore::OpenDatabase()
{
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        openError_ = "cannot create the folder " + folder_.string() + ": " + ec.message();
        return false;
    }
    // Settings are the user's own business.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);

    const fs::path file = folder_ / kFileName;
    const auto busyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3_close(db_);
        db_ = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            // WAL lets a reader and a writer work at once; NORMAL synchronisation in WAL mode
            // never corrupts the file, a power cut at worst loses the last writes.
            rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            }
            if (rc == SQLITE_OK) {
                rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
            }
            if (rc == SQLITE_OK) {
                rc = QuickCheck(db_);
            }
            if (rc == SQLITE_OK) {
                return true;
            }
        }
        openError_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // Two programs making a new store at the same moment: setting up the new file (WAL mode,
        // the table) can meet the other's lock where SQLite does not call the busy handler, and
        // fails with SQLITE_BUSY at once. Wait here instead, as long as the handler would.
        if ((rc & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < busyDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --attempt;
            continue;
        }
        if (!IsDamageCode(rc) || attempt > 0) {
            openError_ = "cannot open " + file.string() + ": " + openError_;
            return false;
        }
        // Not a database, or a broken one: keep it for the user and start afresh. The journal
        // files belong to the damaged file and go with it.
        sqlite3_close(db_);
        db_ = nullptr;
        fs::path keptAs = FreeDamagedName(file);
        fs::rename(file, keptAs, ec);
        if (ec) {
            openError_ = "cannot move the damaged " + file.string() + " aside: " + ec.message();
            return false;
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
    }
    return false;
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

}  // namespace

bool CSettingsStore::WriteInt(std::u16string_view section, std::u16string_view name, std::int32_t value)
{
    if (!NameAllowed(section, name)) {
        return false;
    }
    CStatement stmt(db_, kUpsert);
    if (!stmt) {
        return false;
    }
    stmt.BindKey(section, name);
    sqlite3_bind_int(stmt.get(), 3, static_cast<int>(CSettingsValueType::Integer));
    sqlite3_bind_int64(stmt.get(), 4, value);
    return stmt.Step() == SQLITE_DONE;
}

bool CSettingsStore::WriteString(std::u16string_view section, std::u16string_view name, const std::u16string* text)
{
    if (text == nullptr) {
        return DeleteValue(section, name);
    }
    return WriteString(section, name, std::u16string_view(*text));
}

bool CSettingsStore::WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view text)
{
    if (!NameAllowed(section, name)) {
        return false;
    }
    CStatement stmt(db_, kUpsert);
    if (!stmt) {
        return false;
    }
    stmt.BindKey(section, name);
    sqlite3_bind_int(stmt.get(), 3, static_cast<int>(CSettingsValueType::String));
    stmt.BindBlob(4, Utf16Bytes(text));
    return stmt.Step() == SQLITE_DONE;
}

bool CSettingsStore::WriteBinary(std::u16string_view section, std::u16string_view name,
                                 std::span<const std::uint8_t> bytes)
{
    if (!NameAllowed(section, name)) {
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    CStatement stmt(db_, kUpsert);
    if (!stmt) {
        return false;
    }
    stmt.BindKey(section, name);
    sqlite3_bind_int(stmt.get(), 3, static_cast<int>(CSettingsValueType::Binary));
    // A zero-length blob still has to be a blob, not NULL.
    sqlite3_bind_blob(stmt.get(), 4, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return stmt.Step() == SQLITE_DONE;
}

bool CSettingsStore::DeleteValue(std::u16string_view section, std::u16string_view name)
{
    CStatement stmt(db_, "DELETE FROM value WHERE section = ?1 AND name = ?2");
    if (!stmt) {
        return false;
    }
    stmt.BindKey(section, name);
    return stmt.Step() == SQLITE_DONE;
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

bool CSettingsStore::ClearSection(std::u16string_view section)
{
    CStatement stmt(db_, "DELETE FROM value WHERE section = ?1");
    if (!stmt) {
        return false;
    }
    stmt.BindBlob(1, Utf16Bytes(section));
    return stmt.Step() == SQLITE_DONE;
}

bool CSettingsStore::DeleteRoot()
{
    sqlite3_close(db_);
    db_ = nullptr;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    if (ec) {
        return false;
    }
    // The company folder goes too when no other program of ours keeps anything in it; remove
    // (unlike remove_all) refuses a folder that is not empty.
    fs::path parent = folder_.parent_path();
    if (!parent.empty() && fs::is_empty(parent, ec) && !ec) {
        fs::remove(parent, ec);
    }
    return true;
}

}  // namespace vitrelle
