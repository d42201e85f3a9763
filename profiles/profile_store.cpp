#include "profile_store.h"

#include "archive.h"
#include "params.h"
#include "profile_names.h"
#include "settings_store.h"

namespace vitrelle {

void EnumProfileNames(const CSettingsStore& store, std::vector<std::u16string>& names)
{
    names.clear();
    for (const CSettingsValueInfo& value : store.EnumValues(kProfile.Section())) {
        if (value.type != CSettingsValueType::Binary)
            continue;
        std::u16string decoded = UnescapeName(value.name);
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

}  // namespace

CStoreResult WriteParamsToRegistry(CSettingsStore& store, const CVLParams& params, const CBinaryKey& key)
{
    std::vector<std::uint8_t> bytes;
    if (!WriteParams(params, bytes))
        return OutOfMemory();
    return Set(store, key, bytes);
}

bool ReadParamsFromRegistry(const CSettingsStore& store, CVLParams& target, const CBinaryKey& key)
{
    const auto bytes = Get(store, key);
    if (!bytes)
        return false;
    return ReadParamsInto(*bytes, target);
}

bool ProfileExists(const CSettingsStore& store, std::u16string_view name)
{
    return Exists(store, kProfile, EscapeName(name));
}

CStoreResult SaveProfile(CSettingsStore& store, const CVLParams& params, std::u16string_view name)
{
    std::u16string valueName;
    return WriteParamsToRegistry(store, params, KeyOf(kProfile, EscapeName(name), valueName));
}

bool LoadProfile(const CSettingsStore& store, CVLParams& target, std::u16string_view name)
{
    std::u16string valueName;
    return ReadParamsFromRegistry(store, target, KeyOf(kProfile, EscapeName(name), valueName));
}

CStoreResult DeleteProfile(CSettingsStore& store, std::u16string_view name)
{
    return Delete(store, kProfile, EscapeName(name));
}

CStoreResult ImportProfileRecords(CSettingsStore& store, std::span<const CProfileRecord> records)
{
    std::vector<std::vector<std::uint8_t>> bytes(records.size());
    std::vector<std::u16string> names(records.size());
    std::vector<CSettingsBinaryValue> values;
    values.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!WriteParams(*records[i].params, bytes[i]))
            return OutOfMemory();
        names[i] = kProfile.Name(records[i].valueName);
        values.push_back({names[i], bytes[i]});
    }
    return store.WriteBinaries(kProfile.Section(), values);
}

CStoreResult SaveLastExitValues(CSettingsStore& store, const CVLParams& params, std::u16string_view profileName)
{
    CStoreResult written = WriteParamsToRegistry(store, params, kLastExitParams);
    Set(store, kLastExitProfileName, profileName);
    return written;
}

bool HasLastExitValues(const CSettingsStore& store)
{
    return Exists(store, kLastExitParams);
}

bool ReadLastExitValues(const CSettingsStore& store, CVLParams& target, std::u16string& profileName)
{
    const bool read = ReadParamsFromRegistry(store, target, kLastExitParams);
    profileName = Get(store, kLastExitProfileName);
    return read;
}

}  // namespace vitrelle
