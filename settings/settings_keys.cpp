// SPDX-License-Identifier: MIT
#include "settings_keys.h"

namespace vitrelle {

// Connects the typed keys to the settings store: the key's type picks the overload, which passes
// the section and name to the matching store call. Integer and text reads also pass the key's
// default; binary reads have none and return an optional instead.
std::int32_t Get(const CSettingsStore& store, const CIntKey& key)
{
    return store.GetInt(key.section, key.name, key.def);
}

std::u16string Get(const CSettingsStore& store, const CStringKey& key)
{
    return store.GetString(key.section, key.name, key.def);
}

std::optional<std::vector<std::uint8_t>> Get(const CSettingsStore& store, const CBinaryKey& key)
{
    return store.GetBinary(key.section, key.name);
}

// The default plays no part in writing: a value equal to it is still passed to the store.
CStoreResult Set(CSettingsStore& store, const CIntKey& key, std::int32_t value)
{
    return store.WriteInt(key.section, key.name, value);
}

CStoreResult Set(CSettingsStore& store, const CStringKey& key, std::u16string_view value)
{
    return store.WriteString(key.section, key.name, value);
}

CStoreResult Set(CSettingsStore& store, const CBinaryKey& key, std::span<const std::uint8_t> value)
{
    return store.WriteBinary(key.section, key.name, value);
}

}  // namespace vitrelle
