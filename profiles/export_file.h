// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"
#include "store_result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vitrelle {

class CSettingsStore;

// The bytes that frame a profile export file: a signature and version in front, an entry mark
// before each profile, an end mark behind the last.
inline constexpr std::uint8_t kExportSignature = 0x43;
inline constexpr std::uint16_t kExportVersion = 1;
inline constexpr std::uint8_t kExportEntryMark = 0x43;
inline constexpr std::uint8_t kExportEndMark = 0x9F;
// Files larger than this are not export files of ours; reading them would only cost memory.
inline constexpr std::uintmax_t kMaxExportFileBytes = std::uintmax_t(64) << 20;

// One profile read from an export file.
struct CImportProfileItem {
    std::u16string name;  // the stored (escaped) name, exactly as in the file
    bool32 exists = 0;    // the store already had a value of that name when the file was read
    CVLParams params;

    // The name as the import list shows it: unescaped, then "*" when importing overwrites, else " ".
    std::u16string DisplayText() const;
};
using CImportProfileItems = std::vector<std::shared_ptr<CImportProfileItem>>;

// The bytes of an export file holding the given (escaped name, record) entries in order.
// False only when memory ran out.
bool WriteExportBytes(std::span<const std::pair<std::u16string, const CVLParams*>> entries,
                      std::vector<std::uint8_t>& out);
// Parses a whole export file (versions 0 and 1). Any fault, truncation included, refuses the
// whole file: on false `items` is empty. After the end mark may come a block with the profiles'
// extra settings (written only when a profile has one); other bytes there are ignored.
bool ParseExportBytes(std::span<const std::uint8_t> bytes, CImportProfileItems& items);

// NotAFile: a FIFO, device or folder, refused before it is opened for reading (a FIFO would wait
// for a writer). TooLarge: over kMaxExportFileBytes, refused before it is read.
enum class CExportFileStatus { Ok, CannotOpen, NotAFile, TooLarge, Malformed };
// Reads the file at `path`; every item's `exists` stays false.
CExportFileStatus ReadExportFile(const std::filesystem::path& path, CImportProfileItems& items);
// Reads the file at `path` and marks each item that the store already has.
CExportFileStatus ReadExportFile(const std::filesystem::path& path, const CSettingsStore& store,
                                 CImportProfileItems& items);

struct CExportOutcome {
    enum class Kind { Written, ProfileUnreadable, CannotCreate };
    Kind kind = Kind::Written;
    std::u16string failedName;  // the profile that could not be read
    std::string error;          // why the file could not be written
};
// Writes the profiles `names` (as shown, unescaped) to `path`. Every profile is read before the
// file is touched, and the file is replaced in one step, so a failure leaves no new file and an
// existing one as it was.
CExportOutcome ExportProfilesToFile(const CSettingsStore& store, const std::vector<std::u16string>& names,
                                    const std::filesystem::path& path);

// Writes each item whose display text is among `chosen` (code unit for code unit) to the store
// under its stored name, in file order and in one transaction: all of them, or none when the
// store refuses one.
CStoreResult ImportProfileItems(CSettingsStore& store, const CImportProfileItems& items,
                                const std::vector<std::u16string>& chosen);

}  // namespace vitrelle
