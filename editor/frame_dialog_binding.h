// SPDX-License-Identifier: MIT
#pragma once

#include "frame_binding_table.h"

#include <string>

namespace vitrelle {

class CVitrelleFrameDialog;
struct CVLEdgeDeltas;

// Applies the binding table to the editing dialog: connects every row's control to its field,
// writes the controls from the record, and keeps the rows' enabled state. Besides the table it
// handles what follows the style and the writing direction, the text box, the preview's lists and
// the margins dragged at the preview's edges.
class CFrameDialogBinding {
public:
    explicit CFrameDialogBinding(CVitrelleFrameDialog& dialog) : dialog_(dialog) {}

    // Connects every row of the table, the text box, the zoom and background lists and the preview.
    void Connect();
    // Writes every bound control from the record (silently), shows the style's groups and renders.
    void ShowRecord();
    // The style list's choice: the groups it shows, stacked and labelled, then a new image.
    void ApplyStyleSelection();
    // Pictures and tooltips of the three alignment buttons for the writing direction.
    void UpdateAlignmentButtons();
    // Selects a list's item without telling anybody (-1 or out of range: none).
    void SelectIndex(int id, int index);

    // The facts the enabling rules depend on; each change enables and disables the rows again.
    void SetImageShown(bool shown);
    void SetProfileState(bool named, bool stored);

private:
    void ConnectRow(const CFieldBinding& row);
    void ConnectEdit(const CFieldBinding& row);
    void ConnectList(const CFieldBinding& row);
    void ConnectButton(const CFieldBinding& row);
    void ConnectViewControls();
    void ShowRow(const CFieldBinding& row);
    void AfterEdit(CAfterEdit after);
    void UpdateEnabledState();
    void SetFieldText(int id, const std::string& text);
    void OnEdgeDrag(bool finished, const CVLEdgeDeltas& deltas);

    CVitrelleFrameDialog& dialog_;
    CEnablingFacts facts_;
};

}  // namespace vitrelle
