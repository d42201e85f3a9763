// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

// The command numbers of the main menu; each menu action's objectName is its number.
enum CCommand : int {
    kCommandSaveAs = 32779,
    kCommandExit = 57665,
    kCommandCopyImage = 57634,
    kCommandImportSettings = 32776,
    kCommandExportSettings = 32774,
    kCommandRemoveSettings = 32778,
    kCommandHomePage = 32781,
    kCommandAbout = 57664,
};

}  // namespace vitrelle
