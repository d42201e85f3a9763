// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"
#include "profile_store.h"
#include "settings_keys.h"
#include "settings_store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vitrelle::test {

// The entries the store fault tests write, in writing order: a profile, the values at the last
// exit (record and name, as shutting down writes them) and the window placement. Every value
// written in round r says r in a way that a torn or mixed value could not.
inline constexpr int kFaultEntries = 9;
inline constexpr std::u16string_view kFaultProfile = u"kill-test";
inline constexpr CIntKey kPlacementKeys[] = {kWindowLeft,   kWindowTop,    kWindowRight,
                                             kWindowBottom, kWindowIconic, kWindowMaximized};

// A font name of a few thousand code units, so that one record spans several database pages.
inline std::u16string RoundFontName(std::int32_t round)
{
    std::u16string name = u"round ";
    for (char c : std::to_string(round))
        name.push_back(char16_t(c));
    while (name.size() < 3000)
        name.push_back(char16_t(u'a' + (name.size() + std::size_t(round)) % 26));
    return name;
}

inline std::int32_t RoundLetterSpacing(std::int32_t round)
{
    return round % 2 != 0 ? round % 1000 + 1 : 0;
}

inline void FillRound(CVLParams& p, std::int32_t round)
{
    p.marginLeft = round;
    p.marginRight = -round;
    p.fontSize = float(round % 1000 + 1);
    p.fontName = RoundFontName(round);
    // Odd rounds keep extra settings beside the record, even rounds remove them: a record whose
    // extras belong to another round is torn.
    p.extra.letterSpacing = RoundLetterSpacing(round);
}

inline std::u16string RoundName(std::int32_t round)
{
    std::u16string name = u"name-";
    for (char c : std::to_string(round))
        name.push_back(char16_t(c));
    return name;
}

// Writes entry `entry` of round `round`; true when the store took it.
inline CStoreResult WriteFaultEntry(CSettingsStore& store, int entry, std::int32_t round)
{
    CVLParams p;
    FillRound(p, round);
    switch (entry) {
        case 0:
            return SaveProfile(store, p, kFaultProfile);
        case 1:
            return WriteParamsToRegistry(store, p, kLastExitParams, kLastExitExtras);
        case 2:
            return Set(store, kLastExitProfileName, RoundName(round));
        default:
            return Set(store, kPlacementKeys[entry - 3], round * 16 + entry);
    }
}

// The round entry `entry` holds: nothing when it is missing, -1 when it holds something no
// round wrote (a torn or mixed value).
inline std::optional<std::int32_t> ReadFaultEntry(const CSettingsStore& store, int entry)
{
    if (entry <= 1) {
        const bool profile = entry == 0;
        if (profile ? !ProfileExists(store, kFaultProfile) : !Exists(store, kLastExitParams))
            return std::nullopt;
        CVLParams p;
        const bool read = profile ? LoadProfile(store, p, kFaultProfile)
                                  : ReadParamsFromRegistry(store, p, kLastExitParams, kLastExitExtras);
        const std::int32_t round = p.marginLeft;
        if (!read || p.marginRight != -round || p.fontSize != float(round % 1000 + 1) ||
            p.fontName != RoundFontName(round) || p.extra.letterSpacing != RoundLetterSpacing(round))
            return -1;
        return round;
    }
    if (entry == 2) {
        if (!Exists(store, kLastExitProfileName))
            return std::nullopt;
        const std::u16string name = Get(store, kLastExitProfileName);
        std::int32_t round = 0;
        for (std::size_t i = 5; i < name.size(); ++i)
            round = round * 10 + (name[i] - u'0');
        return name == RoundName(round) ? round : -1;
    }
    const CIntKey& key = kPlacementKeys[entry - 3];
    if (!Exists(store, key))
        return std::nullopt;
    const std::int32_t v = Get(store, key);
    return v >= 0 && v % 16 == entry ? v / 16 : -1;
}

}  // namespace vitrelle::test
