// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

// A window that keeps settings of its own and saves them when the desktop session ends.
class CSaveStateReceiver {
public:
    virtual ~CSaveStateReceiver() = default;
    virtual void SaveState() = 0;
};

}  // namespace vitrelle
