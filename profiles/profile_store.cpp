#include "profile_store.h"

#include "archive.h"
#include "params.h"
#include "profile_names.h"
#include "settings_store.h"

namespace vitrelle {

void EnumProfileNames(const CSettingsStore& store, std::vector<std::u16string>& names)
{
    names.clear();
    for (const CSettingsValueInfo& value : store.EnumValues(kProfilesSection)) {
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

CStoreResult WriteParamsToRegistry(CSettingsStore& store, const CVLParams& params, std::u16string_view section,
                                   std::u16string_view valueName)
{
    std::vector<std::uint8_t> bytes;
    if (!WriteParams(params, bytes))
        return OutOfMemory();
    return store.WriteBinary(section, valueName, bytes);
}

bool ReadParamsFromRegistry(const CSettingsStore& store, CVLParams& target, std::u16string_view section,
                            std::u16string_view valueName)
{
    const auto bytes = store.GetBinary(section, valueName);
    if (!bytes)
        return false;
    return ReadParamsInto(*bytes, target);
}

bool ProfileExists(const CSettingsStore& store, std::u16string_view name)
{
    return store.Exists(kProfilesSection, EscapeName(name));
}

CStoreResult SaveProfile(CSettingsStore& store, const CVLParams& params, std::u16string_view name)
{
    return WriteParamsToRegistry(store, params, kProfilesSection, EscapeName(name));
}

bool LoadProfile(const CSettingsStore& store, CVLParams& target, std::u16string_view name)
{
    return ReadParamsFromRegistry(store, target, kProfilesSection, EscapeName(name));
}

CStoreResult DeleteProfile(CSettingsStore& store, std::u16string_view name)
{
    return store.WriteString(kProfilesSection, EscapeName(name), nullptr);
}

CStoreResult ImportProfileRecords(CSettingsStore& store, std::span<const CProfileRecord> records)
{
    std::vector<std::vector<std::uint8_t>> bytes(records.size());
    std::vector<CSettingsBinaryValue> values;
    values.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!WriteParams(*records[i].params, bytes[i]))
            return OutOfMemory();
        values.push_back({records[i].valueName, bytes[i]});
    }
    return store.WriteBinaries(kProfilesSection, values);
}

CStoreResult SaveLastExitValues(CSettingsStore& store, const CVLParams& params, std::u16string_view profileName)
{
    CStoreResult written = WriteParamsToRegistry(store, params, kSettingsSection, kDefaultProfileSettings);
    store.WriteString(kSettingsSection, kDefaultProfileName, profileName);
    return written;
}

bool ReadLastExitValues(const CSettingsStore& store, CVLParams& target, std::u16string& profileName)
{
    const bool read = ReadParamsFromRegistry(store, target, kSettingsSection, kDefaultProfileSettings);
    profileName = store.GetString(kSettingsSection, kDefaultProfileName, u"");
    return read;
}

}  // namespace vitrelle
