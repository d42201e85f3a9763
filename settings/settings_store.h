#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace vitrelle {

// The kinds of value a section holds: a 32-bit integer, a text, or raw bytes.
enum class CSettingsValueType : std::int32_t { Integer = 1, String = 2, Binary = 3 };

struct CSettingsValueInfo {
    std::u16string name;
    CSettingsValueType type = CSettingsValueType::Binary;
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

    // Opens (creating when missing) the store in `folder`. Never throws; when the folder or the
    // database cannot be made, `IsOpen` is false, reads give defaults and writes fail.
    explicit CSettingsStore(std::filesystem::path folder);
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Why the store could not be opened, for a message; empty when it is open.
    const std::string& OpenError() const { return openError_; }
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

    // Each write creates or replaces the value (whatever its old type) and returns true only when
    // the change is committed to disk. A write under a longer name than kMaxNameUnits fails.
    bool WriteInt(std::u16string_view section, std::u16string_view name, std::int32_t value);
    // A null text deletes the value, as the registry's profile functions do.
    bool WriteString(std::u16string_view section, std::u16string_view name, const std::u16string* text);
    bool WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view text);
    bool WriteBinary(std::u16string_view section, std::u16string_view name, std::span<const std::uint8_t> bytes);
    // True when the value is gone afterwards (also when there was none).
    bool DeleteValue(std::u16string_view section, std::u16string_view name);

    // The section's values in the order they were first created.
    std::vector<CSettingsValueInfo> EnumValues(std::u16string_view section) const;
    // Removes every value of the section.
    bool ClearSection(std::u16string_view section);

    // Closes the store and deletes its folder with everything in it, then the parent folder
    // (Quillmere) when nothing else is left in it. The store stays closed afterwards.
    bool DeleteRoot();

private:
    bool OpenDatabase();
    bool Execute(const char* sql);

    std::filesystem::path folder_;
    sqlite3* db_ = nullptr;
    std::string openError_;
    std::optional<std::filesystem::path> damagedKeptAs_;
};

}  // namespace vitrelle
