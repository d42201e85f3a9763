// SPDX-License-Identifier: MIT
#pragma once

#include "settings_store.h"
#include "store_result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {

// An integer value of the settings store: where it lives and what reading it gives when it is
// missing or of another type.
struct CIntKey {
    std::u16string_view section;
    std::u16string_view name;
    std::int32_t def = 0;
};

// A text value; reads as `def` when missing or of another type.
struct CStringKey {
    std::u16string_view section;
    std::u16string_view name;
    std::u16string_view def;
};

// A value of raw bytes; reads as nothing when missing or of another type.
struct CBinaryKey {
    std::u16string_view section;
    std::u16string_view name;
};

// Values of one section whose names are made at run time: the name of `base` (the prefix), a
// part the caller gives, then `suffix`. The values share the section, type and default of `base`.
template <typename Key>
struct CKeyFamily {
    Key base;
    std::u16string_view suffix;

    constexpr std::u16string_view Section() const { return base.section; }
    std::u16string Name(std::u16string_view part) const
    {
        std::u16string name(base.name);
        name.append(part).append(suffix);
        return name;
    }
};

// Every value the programs keep in the settings store. The sections and names are those of the
// stores users already have: they never change.

// The main window's placement (see CWindowPlacement): "Initialized" is 1 once one was saved.
inline constexpr CIntKey kWindowInitialized{u"Frame", u"Initialized", 0};
inline constexpr CIntKey kWindowLeft{u"Frame", u"Left", -1};
inline constexpr CIntKey kWindowTop{u"Frame", u"Top", -1};
inline constexpr CIntKey kWindowRight{u"Frame", u"Right", -1};
inline constexpr CIntKey kWindowBottom{u"Frame", u"Bottom", -1};
inline constexpr CIntKey kWindowIconic{u"Frame", u"Iconic", -1};
inline constexpr CIntKey kWindowMaximized{u"Frame", u"Maximized", -1};

// The recent files, "File1" the newest; the list rewrites the whole section.
inline constexpr CKeyFamily<CStringKey> kRecentFile{{u"Recent File List", u"File", u""}, u""};

// Each colour dialog's place beside the main window, by the dialog's title: "<title>Init" is 1
// once a place was saved, "<title>X" and "<title>Y" the offset from the main window.
inline constexpr CKeyFamily<CIntKey> kColourDialogInit{{u"XColorDialog", u"", 0}, u"Init"};
inline constexpr CKeyFamily<CIntKey> kColourDialogX{{u"XColorDialog", u"", 0}, u"X"};
inline constexpr CKeyFamily<CIntKey> kColourDialogY{{u"XColorDialog", u"", 0}, u"Y"};

// Set (non-zero) by an installation: the program then offers no removal of its settings.
inline constexpr CIntKey kInstalled{u"Settings", u"Installed", 0};
// The editing dialog's record and profile-name field at the last exit.
inline constexpr CBinaryKey kLastExitParams{u"Settings", u"DefaultProfileSettings"};
inline constexpr CStringKey kLastExitProfileName{u"Settings", u"DefaultProfileName", u""};
// The folder an image was last saved in: the save dialog of the next run starts there.
inline constexpr CStringKey kLastSaveFolder{u"Settings", u"LastSaveFolder", u""};
// Non-zero when saving an image also writes its @2x companion (the design at twice its size);
// the save dialog's check box starts so.
inline constexpr CIntKey kSaveAt2x{u"Settings", u"SaveAt2x", 0};

// Each profile's archived record, under the profile's escaped name alone, so that listing the
// section lists the profiles.
inline constexpr CKeyFamily<CBinaryKey> kProfile{{u"Profiles", u""}, u""};

// The settings that came after the classic record, for each profile under the same escaped name
// and for the last exit: present only when one of them is not at its default, so a store whose
// records use none of them holds exactly the values it always did.
inline constexpr CKeyFamily<CBinaryKey> kProfileExtras{{u"Profile Extras", u""}, u""};
inline constexpr CBinaryKey kLastExitExtras{u"Settings", u"DefaultProfileExtras"};

// Typed reads and writes. A read of a missing value gives the key's default; a write creates or
// replaces the value, whatever type it had.
std::int32_t Get(const CSettingsStore& store, const CIntKey& key);
std::u16string Get(const CSettingsStore& store, const CStringKey& key);
std::optional<std::vector<std::uint8_t>> Get(const CSettingsStore& store, const CBinaryKey& key);
CStoreResult Set(CSettingsStore& store, const CIntKey& key, std::int32_t value);
CStoreResult Set(CSettingsStore& store, const CStringKey& key, std::u16string_view value);
CStoreResult Set(CSettingsStore& store, const CBinaryKey& key, std::span<const std::uint8_t> value);

// Whether there is a value of the key's name, whatever its type.
template <typename Key>
bool Exists(const CSettingsStore& store, const Key& key)
{
    return store.Exists(key.section, key.name);
}

// Succeeds when the value is gone afterwards (also when there was none).
template <typename Key>
CStoreResult Delete(CSettingsStore& store, const Key& key)
{
    return store.DeleteValue(key.section, key.name);
}

// The key of the family's value named by `part`. Its whole name is made in `name`, which must
// outlive the key.
template <typename Key>
Key KeyOf(const CKeyFamily<Key>& family, std::u16string_view part, std::u16string& name)
{
    name = family.Name(part);
    Key key = family.base;
    key.name = name;
    return key;
}

// The accessors above for the family's value named by `part`.
template <typename Key>
auto Get(const CSettingsStore& store, const CKeyFamily<Key>& family, std::u16string_view part)
{
    std::u16string name;
    return Get(store, KeyOf(family, part, name));
}

template <typename Key, typename Value>
CStoreResult Set(CSettingsStore& store, const CKeyFamily<Key>& family, std::u16string_view part, const Value& value)
{
    std::u16string name;
    return Set(store, KeyOf(family, part, name), value);
}

template <typename Key>
bool Exists(const CSettingsStore& store, const CKeyFamily<Key>& family, std::u16string_view part)
{
    std::u16string name;
    return Exists(store, KeyOf(family, part, name));
}

template <typename Key>
CStoreResult Delete(CSettingsStore& store, const CKeyFamily<Key>& family, std::u16string_view part)
{
    std::u16string name;
    return Delete(store, KeyOf(family, part, name));
}

}  // namespace vitrelle
