#include "window_placement.h"

#include "settings_store.h"

namespace vitrelle {

namespace {

constexpr char16_t kSection[] = u"Frame";

}  // namespace

std::optional<CWindowPlacement> CWindowPlacement::Load(const CSettingsStore& store)
{
    if (store.GetInt(kSection, u"Initialized", 0) == 0) {
        return std::nullopt;
    }
    CWindowPlacement placement;
    placement.left = store.GetInt(kSection, u"Left", -1);
    placement.top = store.GetInt(kSection, u"Top", -1);
    placement.right = store.GetInt(kSection, u"Right", -1);
    placement.bottom = store.GetInt(kSection, u"Bottom", -1);
    placement.iconic = store.GetInt(kSection, u"Iconic", -1);
    placement.maximized = store.GetInt(kSection, u"Maximized", -1);
    return placement;
}

bool CWindowPlacement::Save(CSettingsStore& store) const
{
    bool ok = store.WriteInt(kSection, u"Initialized", 1).Ok();
    ok = store.WriteInt(kSection, u"Left", left) && ok;
    ok = store.WriteInt(kSection, u"Top", top) && ok;
    ok = store.WriteInt(kSection, u"Right", right) && ok;
    ok = store.WriteInt(kSection, u"Bottom", bottom) && ok;
    ok = store.WriteInt(kSection, u"Iconic", iconic) && ok;
    ok = store.WriteInt(kSection, u"Maximized", maximized) && ok;
    return ok;
}

}  // namespace vitrelle
