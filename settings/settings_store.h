// SPDX-License-Identifier: MIT
#pragma once

#include "store_result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vitrelle {

// The kinds of value a section holds: a 32-bit integer, a text, or raw bytes.
enum class CSettingsValueType : std::int32_t { Integer = 1, String = 2, Binary = 3 };

struct CSettingsValueInfo {
    std::u16string name;
    CSettingsValueType type = CSettingsValueType::Binary;
};

// One binary value of a batch write.
struct CSettingsBinaryValue {
    std::u16string_view name;
    std::span<const std::uint8_t> bytes;
};

// One change of a batch over several sections: the value is created or replaced with `bytes`,
// or removed when `erase` is set.
struct CSettingsBinaryChange {
    std::u16string_view section;
    std::u16string_view name;
    std::span<const std::uint8_t> bytes;
    bool erase = false;
};

// The per-user settings of the program: named sections of typed values, kept in one SQLite
// database in a folder of the user's configuration. Every write is one transaction, so a crash
// leaves each value either old or new, and two programs may use the store at the same moment
// (a writer waits for the other's lock instead of failing). Reads of a missing value give the
// caller's default. A store file that is not a database is renamed aside, never overwritten, and
// a fresh store started; `DamagedFileKeptAs` then names the kept file so the user can be told.
// Names and texts are UTF-16 and kept code unit for code unit; sections and names compare
// exactly (case-sensitive).
class CSettingsStore {
public:
    // The folder of this program's store: $XDG_CONFIG_HOME/Quillmere/ヴィトレル(x64), with
    // ~/.config when XDG_CONFIG_HOME is unset or not absolute.
    static std::filesystem::path DefaultFolder();
    static constexpr const char* kFileName = "settings.sqlite3";

    // A writer waits this long for another program's lock before giving up; writes are single
    // small transactions, so only a stuck program holds a lock this long.
    static constexpr int kLockWaitMs = 15000;

    // Opens (creating when missing) the store in `folder`. Never throws; when the folder or the
    // database cannot be made, `IsOpen` is false, reads give defaults and writes fail.
    explicit CSettingsStore(std::filesystem::path folder);
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    // Open for reading only: every write first tries to open the store for writing again and,
    // while that fails, fails with `ReadOnlyReason`.
    bool IsReadOnly() const { return readOnly_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // The store file, reached without symbolic links (empty before the folder was checked).
    std::filesystem::path File() const { return resolved_.empty() ? resolved_ : resolved_ / kFileName; }
    // Why the store could not be opened; success when it is open.
    const CStoreResult& OpenFailure() const { return openFailure_; }
    // The same as a sentence for a message; empty when it is open.
    std::string OpenError() const { return DescribeStoreFailure(openFailure_); }
    // Why the store could only be opened for reading; success when it is writable.
    const CStoreResult& ReadOnlyReason() const { return readOnlyReason_; }
    // How long a write waits for another program's lock (kLockWaitMs unless changed).
    void SetLockWait(int ms);
    // Set when a damaged store file was found at opening and moved aside under this name.
    const std::optional<std::filesystem::path>& DamagedFileKeptAs() const { return damagedKeptAs_; }

    std::int32_t GetInt(std::u16string_view section, std::u16string_view name, std::int32_t def) const;
    std::u16string GetString(std::u16string_view section, std::u16string_view name, std::u16string_view def = {}) const;
    // The bytes of a binary value; nothing when the value is missing or of another type.
    std::optional<std::vector<std::uint8_t>> GetBinary(std::u16string_view section, std::u16string_view name) const;
    // The type of a value, or nothing when there is none of that name.
    std::optional<CSettingsValueType> TypeOf(std::u16string_view section, std::u16string_view name) const;
    bool Exists(std::u16string_view section, std::u16string_view name) const
    {
        return TypeOf(section, name).has_value();
    }

    // The longest section or value name a write accepts, in code units: the registry's limit, so
    // that a name from a file (an imported profile) cannot make the store hold megabytes of name.
    static constexpr std::size_t kMaxNameUnits = 16383;

    // Each write creates or replaces the value (whatever its old type) and succeeds only when
    // the change is committed to disk. A write under a longer name than kMaxNameUnits fails.
    CStoreResult WriteInt(std::u16string_view section, std::u16string_view name, std::int32_t value);
    // A null text deletes the value, as the registry's profile functions do.
    CStoreResult WriteString(std::u16string_view section, std::u16string_view name, const std::u16string* text);
    CStoreResult WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view text);
    CStoreResult WriteBinary(std::u16string_view section, std::u16string_view name,
                             std::span<const std::uint8_t> bytes);
    // Writes every value in order in one transaction: afterwards the store holds all of them or,
    // on any failure, none (a later value of the same name replaces an earlier one).
    CStoreResult WriteBinaries(std::u16string_view section, std::span<const CSettingsBinaryValue> values);
    // Applies every change in order in one transaction, whatever their sections: all or none.
    CStoreResult WriteBinaryChanges(std::span<const CSettingsBinaryChange> changes);
    // Succeeds when the value is gone afterwards (also when there was none).
    CStoreResult DeleteValue(std::u16string_view section, std::u16string_view name);

    // The section's values in the order they were first created.
    std::vector<CSettingsValueInfo> EnumValues(std::u16string_view section) const;
    // Removes every value of the section.
    CStoreResult ClearSection(std::u16string_view section);

    // Closes the store and deletes its folder with everything in it, then the parent folder
    // (Quillmere) when nothing else is left in it. The store stays closed afterwards. A folder
    // that was refused (another user's) is left alone.
    bool DeleteRoot();

private:
    CStoreResult OpenDatabase();
    CStoreResult MoveDamagedAside(const std::filesystem::path& file);
    bool OpenReadOnly();
    // Success when a write may go ahead, reopening a read-only store for writing when it can.
    CStoreResult Writable();
    CStoreResult Classify(int rc) const;
    CStoreResult Finish(int rc) const;
    // Runs one statement on the value section/name; `bind` binds the rest of its parameters.
    CStoreResult Write(const char* sql, std::u16string_view section, std::u16string_view name,
                       const std::function<void(sqlite3_stmt*)>& bind);

    std::filesystem::path folder_;
    std::filesystem::path resolved_;  // folder_ with the links above the company folder followed
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    int lockWaitMs_ = kLockWaitMs;
    CStoreResult openFailure_;
    CStoreResult readOnlyReason_;
    std::optional<std::filesystem::path> damagedKeptAs_;
};

}  // namespace vitrelle
