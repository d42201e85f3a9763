// SPDX-License-Identifier: MIT
#include "profile_store.h"

#include "archive.h"
#include "params.h"
#include "profile_names.h"
#include "settings_store.h"

namespace vitrelle {

// Keeps profiles and the last-exit settings in the settings store, each as two binary values: the
// record and its extra settings. Saving turns both into bytes first and hands them over as one
// list of changes, so running out of memory there leaves the store untouched. Reading takes the
// record as decisive and the extras as optional. Profile names are escaped on the way in and
// unescaped when listed; imported names arrive already escaped.
void EnumProfileNames(const CSettingsStore& store, std::vector<std::u16string>& names)
{
    names.clear();
    for (const CSettingsValueInfo& value : store.EnumValues(kProfile.Section())) {
        if (value.type != CSettingsValueType::Binary)
            continue;
        std::u16string decoded = UnescapeName(value.name);
        // A value named "a b" is skipped: it would be listed as "a b", but loading that name looks
        // for "a%20b".
        if (EscapeName(decoded) == value.name)
            names.push_back(std::move(decoded));
    }
}

namespace {

CStoreResult OutOfMemory()
{
    CStoreResult result;
    result.failure = CStoreFailure::Failed;
    result.detail = "out of memory";
    return result;
}

// A record's two stored values: the classic record and, beside it, its extra settings.
struct CStoredRecord {
    std::vector<std::uint8_t> record;
    std::vector<std::uint8_t> extra;

    // Call once on a fresh object: WriteExportBytes relies on WriteParams adding to the end of its
    // vector, so a second call would join two records.
    bool Make(const CVLParams& params) { return WriteParams(params, record) && WriteExtraParams(params.extra, extra); }
    // The changes that store it under `key` and `extrasKey`: the extras value is removed when
    // every extra setting is at its default, so no stale one outlives a record saved over it.
    void AddChanges(const CBinaryKey& key, const CBinaryKey& extrasKey,
                    std::vector<CSettingsBinaryChange>& changes) const
    {
        changes.push_back({key.section, key.name, record});
        changes.push_back({extrasKey.section, extrasKey.name, extra, extra.empty()});
    }
};

}  // namespace

CStoreResult WriteParamsToRegistry(CSettingsStore& store, const CVLParams& params, const CBinaryKey& key,
                                   const CBinaryKey& extrasKey)
{
    CStoredRecord stored;
    if (!stored.Make(params))
        return OutOfMemory();
    std::vector<CSettingsBinaryChange> changes;
    stored.AddChanges(key, extrasKey, changes);
    return store.WriteBinaryChanges(changes);
}

bool ReadParamsFromRegistry(const CSettingsStore& store, CVLParams& target, const CBinaryKey& key,
                            const CBinaryKey& extrasKey)
{
    const auto bytes = Get(store, key);
    if (!bytes)
        return false;
    // Decoded into a local first, so a record that then fails to load leaves the target's extras
    // alone.
    CVLExtraParams extra;
    // Extras that cannot be read leave their settings at the defaults; the record still loads.
    if (const auto extraBytes = Get(store, extrasKey))
        ReadExtraParams(*extraBytes, extra);
    if (!ReadParamsInto(*bytes, target))
        return false;
    // Assigned even when no extras value was found; otherwise a target reused from another profile
    // could keep that profile's extras.
    target.extra = extra;
    return true;
}

bool ProfileExists(const CSettingsStore& store, std::u16string_view name)
{
    return Exists(store, kProfile, EscapeName(name));
}

CStoreResult SaveProfile(CSettingsStore& store, const CVLParams& params, std::u16string_view name)
{
    const std::u16string escaped = EscapeName(name);
    std::u16string valueName;
    std::u16string extrasName;
    // Each key's name is a view into the string passed to KeyOf, so the two keys need separate
    // strings that live until the call returns. "My Set" is stored as "My%20Set" in both sections.
    return WriteParamsToRegistry(store, params, KeyOf(kProfile, escaped, valueName),
                                 KeyOf(kProfileExtras, escaped, extrasName));
}

bool LoadProfile(const CSettingsStore& store, CVLParams& target, std::u16string_view name)
{
    const std::u16string escaped = EscapeName(name);
    std::u16string valueName;
    std::u16string extrasName;
    return ReadParamsFromRegistry(store, target, KeyOf(kProfile, escaped, valueName),
                                  KeyOf(kProfileExtras, escaped, extrasName));
}

CStoreResult DeleteProfile(CSettingsStore& store, std::u16string_view name)
{
    const std::u16string escaped = EscapeName(name);
    std::u16string valueName;
    std::u16string extrasName;
    const CBinaryKey key = KeyOf(kProfile, escaped, valueName);
    const CBinaryKey extrasKey = KeyOf(kProfileExtras, escaped, extrasName);
    // The last field marks a removal. Both values go in one call, so no extras stay behind without
    // their record.
    const CSettingsBinaryChange changes[] = {{key.section, key.name, {}, true},
                                             {extrasKey.section, extrasKey.name, {}, true}};
    return store.WriteBinaryChanges(changes);
}

CStoreResult ImportProfileRecords(CSettingsStore& store, std::span<const CProfileRecord> records)
{
    std::vector<CStoredRecord> stored(records.size());
    // Sized up front and never grown: the keys made below hold views into these strings, which a
    // reallocation would move.
    std::vector<std::u16string> names(records.size());
    std::vector<std::u16string> extrasNames(records.size());
    std::vector<CSettingsBinaryChange> changes;
    // Two changes per record: 3 records make 6.
    changes.reserve(2 * records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Nothing has been written yet, so returning here drops the whole import.
        if (!stored[i].Make(*records[i].params))
            return OutOfMemory();
        // The name is already escaped; escaping it again would turn "%20" into "%2520".
        stored[i].AddChanges(KeyOf(kProfile, records[i].valueName, names[i]),
                             KeyOf(kProfileExtras, records[i].valueName, extrasNames[i]), changes);
    }
    return store.WriteBinaryChanges(changes);
}

CStoreResult SaveLastExitValues(CSettingsStore& store, const CVLParams& params, std::u16string_view profileName)
{
    CStoreResult written = WriteParamsToRegistry(store, params, kLastExitParams, kLastExitExtras);
    // A separate write from the record's, made whether or not that one succeeded.
    Set(store, kLastExitProfileName, profileName);
    return written;
}

bool HasLastExitValues(const CSettingsStore& store)
{
    return Exists(store, kLastExitParams);
}

bool ReadLastExitValues(const CSettingsStore& store, CVLParams& target, std::u16string& profileName)
{
    const bool read = ReadParamsFromRegistry(store, target, kLastExitParams, kLastExitExtras);
    // Set even when the record could not be read, so a name can come back with false.
    profileName = Get(store, kLastExitProfileName);
    return read;
}

}  // namespace vitrelle
