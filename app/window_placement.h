// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace vitrelle {

class CSettingsStore;

// The main window's placement as the "Frame" section keeps it: the normal rectangle
// (right and bottom exclusive) and whether the window was minimised or maximised.
struct CWindowPlacement {
    std::int32_t left = -1;
    std::int32_t top = -1;
    std::int32_t right = -1;
    std::int32_t bottom = -1;
    std::int32_t iconic = -1;
    std::int32_t maximized = -1;

    // Nothing when no placement was ever saved ("Initialized" is 0 or missing); missing values
    // read as -1.
    static std::optional<CWindowPlacement> Load(const CSettingsStore& store);
    // Writes "Initialized" = 1, then the rectangle, "Iconic" and "Maximized".
    bool Save(CSettingsStore& store) const;
};

}  // namespace vitrelle
