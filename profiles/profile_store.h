// SPDX-License-Identifier: MIT
#pragma once

#include "settings_keys.h"
#include "store_result.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {

class CSettingsStore;
class CVLParams;

// The section the profiles are stored in (see kProfile and kLastExitParams for the keys).
inline constexpr std::u16string_view kProfilesSection = kProfile.Section();
// The list entry that stands for the values at the last exit; it can never be a profile's name.
inline constexpr std::u16string_view kLastExitEntry = u"(前回終了時の値)";

// Clears `names`, then adds the (unescaped) name of every stored profile in the store's order:
// only binary values whose names are in canonical escaped form count; others are left alone.
void EnumProfileNames(const CSettingsStore& store, std::vector<std::u16string>& names);

// Stores `params` as an archived record under `key` and its extra settings under `extrasKey`
// (removed when all are at their defaults), in one transaction; the result says why it was not.
CStoreResult WriteParamsToRegistry(CSettingsStore& store, const CVLParams& params, const CBinaryKey& key,
                                   const CBinaryKey& extrasKey);
// Reads the record stored under `key` into a fresh record and copies it into `target` only when
// the whole read succeeded; on false `target` is unchanged. The extra settings come from
// `extrasKey`: all at their defaults when that value is missing or cannot be read.
bool ReadParamsFromRegistry(const CSettingsStore& store, CVLParams& target, const CBinaryKey& key,
                            const CBinaryKey& extrasKey);

// Whether a value for the profile `name` exists, whatever its type (a value that is not a record
// counts, though it will not load).
bool ProfileExists(const CSettingsStore& store, std::u16string_view name);
// Stores, loads or removes the profile `name` (escaped here), its extra settings with it.
CStoreResult SaveProfile(CSettingsStore& store, const CVLParams& params, std::u16string_view name);
bool LoadProfile(const CSettingsStore& store, CVLParams& target, std::u16string_view name);
CStoreResult DeleteProfile(CSettingsStore& store, std::u16string_view name);

// One profile of an import: its stored (escaped) name, as an export file holds it, and its record.
struct CProfileRecord {
    std::u16string_view valueName;
    const CVLParams* params = nullptr;
};
// Stores every record in one transaction, in order: afterwards the store holds all of them or,
// when anything fails, none (a later record of the same name replaces an earlier one). The
// import of an export file, from the command line and from the editor alike.
CStoreResult ImportProfileRecords(CSettingsStore& store, std::span<const CProfileRecord> records);

// The settings and the profile-name field at the last exit. Saving writes both; the record's
// write result is what is returned (the caller may ignore it, as shutting down does).
CStoreResult SaveLastExitValues(CSettingsStore& store, const CVLParams& params, std::u16string_view profileName);
// Reads the last-exit record into `target` (unchanged when missing or unreadable; the result
// says which) and returns the stored name through `profileName` (empty when there is none).
bool ReadLastExitValues(const CSettingsStore& store, CVLParams& target, std::u16string& profileName);
// Whether the store holds a last-exit record at all (readable or not).
bool HasLastExitValues(const CSettingsStore& store);

}  // namespace vitrelle
