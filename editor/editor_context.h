// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

class CSettingsStore;
class CPrompts;
class CPreviewBackground;

// What the editing dialog uses of the application: its store, its prompts and the preview
// background pair shared with the colour swatches. None of them is owned here.
struct CEditorContext {
    CSettingsStore* store = nullptr;
    CPrompts* prompts = nullptr;
    CPreviewBackground* previewBackground = nullptr;
};

}  // namespace vitrelle
