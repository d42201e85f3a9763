// SPDX-License-Identifier: MIT
#include "window_placement.h"

#include "settings_keys.h"

namespace vitrelle {

std::optional<CWindowPlacement> CWindowPlacement::Load(const CSettingsStore& store)
{
    // This flag alone decides whether a placement exists; a rectangle stored without it is
    // ignored.
    if (Get(store, kWindowInitialized) == 0) {
        return std::nullopt;
    }
    CWindowPlacement placement;
    placement.left = Get(store, kWindowLeft);
    placement.top = Get(store, kWindowTop);
    placement.right = Get(store, kWindowRight);
    placement.bottom = Get(store, kWindowBottom);
    placement.iconic = Get(store, kWindowIconic);
    placement.maximized = Get(store, kWindowMaximized);
    return placement;
}

bool CWindowPlacement::Save(CSettingsStore& store) const
{
    // The flag is written first, so if a later write fails, Load still returns a placement, made
    // of whatever values the store then holds.
    bool ok = Set(store, kWindowInitialized, 1).Ok();
    // Set stands to the left of && so that one failed write does not skip the rest; the result is
    // true only when all seven succeed.
    ok = Set(store, kWindowLeft, left) && ok;
    ok = Set(store, kWindowTop, top) && ok;
    ok = Set(store, kWindowRight, right) && ok;
    ok = Set(store, kWindowBottom, bottom) && ok;
    ok = Set(store, kWindowIconic, iconic) && ok;
    ok = Set(store, kWindowMaximized, maximized) && ok;
    return ok;
}

}  // namespace vitrelle
