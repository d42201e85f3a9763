// SPDX-License-Identifier: MIT
#pragma once

#include "prompts.h"

#include <QString>

class QWidget;

namespace vitrelle {

class CSettingsStore;

// The file dialog of the export: the export file type first, then all files, with a default name.
CFileChoice ExportFileSaveChoice();
// The file dialog of the import: it starts filtered on export files, with their pattern as the name.
CFileChoice ExportFileOpenChoice();

// Menu command kCommandExportSettings: runs the export dialog modally over `parent`. Returns the dialog's result.
int ExportProfiles(CSettingsStore& store, CPrompts& prompts, QWidget* parent);
// Menu command kCommandImportSettings: asks for an export file, reads it and runs the import dialog modally when
// the file could be read. Returns the dialog's result (rejected when it was never shown).
int ImportProfiles(CSettingsStore& store, CPrompts& prompts, QWidget* parent);
// The import of the export file at `path`, without asking for one: reads it and runs the import
// dialog modally when the file could be read (a file given on the command line).
int ImportProfilesFromFile(CSettingsStore& store, CPrompts& prompts, QWidget* parent, const QString& path);

}  // namespace vitrelle
