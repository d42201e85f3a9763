// SPDX-License-Identifier: MIT
#include "frame_dialog_binding.h"

#include "alignment_pictures.h"
#include "font_combo_box.h"
#include "frame_dialog_colours.h"
#include "frame_dialog_layout.h"
#include "vitrelle_frame_dialog.h"
#include "vl_ctrl.h"

#include "tab_order.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace vitrelle {
namespace {

// The five styles' groups, in stacking order, with the transparency label and flag of each.
struct CShownGroup {
    CDecorationGroup group;
    int label;
    // Read from the record each time a style is applied: non-zero puts 透過○ on the label, zero puts
    // 透過×.
    bool32 CVLParams::*flag;
};

// The index is the style's number, so style 2 gives text, outline and outline2, listed from the
// top down. The range is not checked here; ApplyStyleSelection tests it before calling. The
// returned reference stays valid because the table is a static built on the first call.
const std::vector<CShownGroup>& ShownGroups(int style)
{
    static const CShownGroup text{kGroupText, CFrameId::kTextAlphaLabel, &CVLParams::textAlphaAllowed};
    static const CShownGroup outline{kGroupOutline, CFrameId::kOutlineAlphaLabel, &CVLParams::outlineAlphaAllowed};
    static const CShownGroup outline2{kGroupOutline2, CFrameId::kOutline2AlphaLabel, &CVLParams::outline2AlphaAllowed};
    static const CShownGroup shadow{kGroupShadow, CFrameId::kShadowAlphaLabel, &CVLParams::shadowAlphaAllowed};
    static const CShownGroup shadow2{kGroupShadow2, CFrameId::kShadow2AlphaLabel, &CVLParams::shadow2AlphaAllowed};
    // The length comes from kStyleNames: a sixth name without a row here would get an empty list,
    // and choosing that style would hide every group.
    static const std::array<std::vector<CShownGroup>, kStyleNames.size()> table{{
        {text},
        {text, outline},
        {text, outline, outline2},
        {text, shadow},
        {text, shadow, shadow2},
    }};
    return table[static_cast<std::size_t>(style)];
}

}  // namespace

// Run this once, when the controls exist. A control that is not found is passed over, and a second
// run would add a second set of handlers, so one edit would be stored and rendered twice. The
// handlers keep references to the table's rows, so the rows must outlive the connections.
void CFrameDialogBinding::Connect()
{
    for (const CFieldBinding& row : FrameFieldBindings())
        ConnectRow(row);
    ConnectViewControls();
}

void CFrameDialogBinding::ConnectRow(const CFieldBinding& row)
{
    switch (row.kind) {
        case CBindingKind::Number:
        case CBindingKind::Integer:
            ConnectEdit(row);
            break;
        case CBindingKind::Index:
        case CBindingKind::Width:
        case CBindingKind::Family:
            ConnectList(row);
            break;
        case CBindingKind::Toggle:
        case CBindingKind::Choice:
            ConnectButton(row);
            break;
        case CBindingKind::Command:
            // Connected by the part of the dialog that runs the command.
            break;
    }
}

void CFrameDialogBinding::ConnectEdit(const CFieldBinding& row)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog_.Control(row.id));
    if (edit == nullptr)
        return;
    QObject::connect(edit, &QLineEdit::textChanged, &dialog_, [this, &row](const QString& text) {
        // setText from ShowRow or OnEdgeDrag emits textChanged too. Reading that text back could
        // alter the record: a field of 1.234 shown with two decimals as 1.23 would then be stored
        // as 1.23.
        if (dialog_.IsWritingControls())
            return;
        row.ReadText(text.toStdU16String(), dialog_.Params());
        AfterEdit(row.after);
    });
}

// Uses activated, which the user's choice emits and setCurrentIndex does not, so these handlers
// need no test of IsWritingControls.
void CFrameDialogBinding::ConnectList(const CFieldBinding& row)
{
    auto* list = qobject_cast<QComboBox*>(dialog_.Control(row.id));
    if (list == nullptr)
        return;
    if (row.kind == CBindingKind::Family) {
        auto* fonts = qobject_cast<CFontComboBox*>(list);
        if (fonts == nullptr)
            return;
        // The item's index is ignored: the record keeps the family's name, which only the font
        // list can supply.
        QObject::connect(fonts, &QComboBox::activated, &dialog_, [this, &row, fonts](int) {
            row.ReadName(fonts->GetSelectedFamilyName().toStdU16String(), dialog_.Params());
            AfterEdit(row.after);
        });
        return;
    }
    QObject::connect(list, &QComboBox::activated, &dialog_, [this, &row](int index) {
        row.ReadIndex(index, dialog_.Params());
        AfterEdit(row.after);
    });
}

// Uses clicked rather than toggled. setChecked does not emit clicked, so ShowRow cannot trigger
// this handler, and a radio button that goes up because another was chosen does not emit it
// either: only the chosen one stores its value.
void CFrameDialogBinding::ConnectButton(const CFieldBinding& row)
{
    auto* button = qobject_cast<QAbstractButton*>(dialog_.Control(row.id));
    if (button == nullptr)
        return;
    QObject::connect(button, &QAbstractButton::clicked, &dialog_, [this, &row, button](bool) {
        row.ReadChecked(button->isChecked(), dialog_.Params());
        AfterEdit(row.after);
    });
}

// The handlers call this after the row has stored its input, because the pictures and the image
// are made from the record.
void CFrameDialogBinding::AfterEdit(CAfterEdit after)
{
    switch (after) {
        case CAfterEdit::Render:
            dialog_.RenderCurrent();
            break;
        case CAfterEdit::Restyle:
            // ApplyStyleSelection renders the image itself, so a further RenderCurrent here would
            // only repeat the work.
            ApplyStyleSelection();
            break;
        case CAfterEdit::Redirect:
            UpdateAlignmentButtons();
            dialog_.RenderCurrent();
            dialog_.RedrawChildren();
            // Gradients run along the writing direction, in the colour windows' samples too.
            dialog_.Colours().RepaintSamples();
            break;
    }
}

void CFrameDialogBinding::ConnectViewControls()
{
    // The text box has no row in the table and nothing is stored here; a change only asks for a
    // new image.
    if (auto* text = qobject_cast<QPlainTextEdit*>(dialog_.Control(CFrameId::kText)))
        QObject::connect(text, &QPlainTextEdit::textChanged, &dialog_, [this] { dialog_.RenderCurrent(); });
    if (auto* zoom = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kZoom))) {
        // List items count from 0 and zoom steps from 1: choosing the third item, index 2, sets
        // zoom 3.
        QObject::connect(zoom, &QComboBox::activated, &dialog_, [this](int index) {
            if (CVLCtrl* preview = dialog_.PreviewControl())
                preview->SetZoom(index + 1);
        });
    }
    if (auto* background = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kBackground))) {
        QObject::connect(background, &QComboBox::activated, &dialog_, [this](int index) {
            if (CVLCtrl* preview = dialog_.PreviewControl())
                preview->SetBackground(index);
            for (int swatch : kSwatches)
                if (QWidget* w = dialog_.Control(swatch))
                    w->update();
            // Comes after SetBackground, since the open colour windows are given the background's
            // colours as they stand at this moment.
            dialog_.Colours().RecolourBoards();
        });
    }
    if (CVLCtrl* preview = dialog_.PreviewControl()) {
        QObject::connect(preview, &CVLCtrl::edgeDrag, &dialog_,
                         [this](bool finished, const CVLEdgeDeltas& deltas) { OnEdgeDrag(finished, deltas); });
        // The preview has already changed its zoom, so only the list has to follow. The signal
        // carries the list's index, without the offset of 1, and SelectIndex does not lead back to
        // SetZoom.
        QObject::connect(preview, &CVLCtrl::zoomChangedByWheel, &dialog_,
                         [this](int index) { SelectIndex(CFrameId::kZoom, index); });
    }
}

void CFrameDialogBinding::ShowRecord()
{
    // Held to the end of the function, so the edit fields' handlers do not take the text written
    // here for typing.
    const CInternalUpdateAnchor quiet = dialog_.QuietUpdate();
    for (const CFieldBinding& row : FrameFieldBindings())
        ShowRow(row);
    // Must follow the rows: it takes the style from the list and stores it in the record, so a
    // list still showing the previous style would overwrite the record's own.
    ApplyStyleSelection();
    UpdateAlignmentButtons();
    // Colour windows may still be open with the previous values, so they are brought in line last,
    // when the record's style is settled.
    dialog_.Colours().SyncAll();
}

void CFrameDialogBinding::ShowRow(const CFieldBinding& row)
{
    const CVLParams& params = dialog_.Params();
    QWidget* control = dialog_.Control(row.id);
    // Null for rows that are not buttons and for a missing control; the button cases test it.
    auto* button = qobject_cast<QAbstractButton*>(control);
    switch (row.kind) {
        case CBindingKind::Number:
        case CBindingKind::Integer:
            SetFieldText(row.id, row.Text(params));
            break;
        case CBindingKind::Index:
        case CBindingKind::Width:
            SelectIndex(row.id, row.Index(params));
            break;
        case CBindingKind::Family:
            if (auto* fonts = qobject_cast<CFontComboBox*>(control)) {
                // Keeps the family handler from running while the list is only being brought in
                // line with the record.
                const QSignalBlocker quiet(fonts);
                fonts->ShowFamily(QString::fromStdU16String(row.Name(params)));
            }
            break;
        case CBindingKind::Toggle:
            if (button != nullptr)
                button->setChecked(row.IsChecked(params));
            break;
        case CBindingKind::Choice:
            // Exactly one button of a field is down for the values they stand for, none for
            // anything else; the buttons are exclusive only while the user clicks them.
            if (button != nullptr) {
                // Qt refuses to uncheck the checked button of an exclusive set, so without this a
                // value that no button stands for would leave the old button down. Each row sets
                // its own button, so switching exclusivity off for the moment leaves no stale
                // neighbour.
                button->setAutoExclusive(false);
                button->setChecked(row.IsChecked(params));
                button->setAutoExclusive(true);
            }
            break;
        case CBindingKind::Command:
            break;
    }
}

void CFrameDialogBinding::SetImageShown(bool shown)
{
    facts_.imageShown = shown;
    UpdateEnabledState();
}

// Both facts are stored before the single update, so no control is switched according to a
// half-changed pair.
void CFrameDialogBinding::SetProfileState(bool named, bool stored)
{
    facts_.profileNamed = named;
    facts_.profileStored = stored;
    UpdateEnabledState();
}

// Runs only when one of the two setters is called; until then the controls keep the enabled state
// they were created with.
void CFrameDialogBinding::UpdateEnabledState()
{
    for (const CFieldBinding& row : FrameFieldBindings()) {
        // Controls enabled whenever shown are left to their group's visibility.
        if (row.enabledWhen == CEnabledWhen::Shown)
            continue;
        if (QWidget* control = dialog_.Control(row.id))
            control->setEnabled(IsEnabledBy(row.enabledWhen, facts_));
    }
}

// Does not block signals, so a caller must hold a quiet update. ShowRecord and OnEdgeDrag both do.
void CFrameDialogBinding::SetFieldText(int id, const std::string& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(dialog_.Control(id)))
        edit->setText(QString::fromStdString(text));
}

void CFrameDialogBinding::SelectIndex(int id, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(dialog_.Control(id))) {
        // Selecting from code tells nobody, as a list's selection message does not.
        const QSignalBlocker quiet(combo);
        // An index outside the list clears the selection: with 9 items, 0 to 8 select an item,
        // while 9 or -1 leaves none selected.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

// Works from the list's current item, not from the record, and stores that item as the record's
// style. The groups that leave are hidden first, then the others are placed, labelled and shown,
// and finally the colour windows and the tab order follow. Without a valid item the groups stay as
// they are, but the dialog is still repainted and the image rendered.
void CFrameDialogBinding::ApplyStyleSelection()
{
    CVLParams& params = dialog_.Params();
    const auto* styleList = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kStyle));
    const int s = styleList != nullptr ? styleList->currentIndex() : -1;
    params.SetStyle(s);
    // Guards the unchecked table lookup in ShownGroups.
    if (s >= 0 && s < static_cast<int>(kStyleNames.size())) {
        CFrameDialogLayout& layout = dialog_.Layout();
        const auto& shown = ShownGroups(s);
        for (int group = 0; group < kGroupCount; ++group) {
            const bool isShown =
                std::any_of(shown.begin(), shown.end(), [group](const CShownGroup& g) { return g.group == group; });
            if (!isShown)
                layout.ShowGroup(kGroupTables[group], false);
        }
        // The same y is handed to StackGroup for one group after another, so the order of the list
        // decides which group stands higher.
        int y = layout.GroupTop();
        std::vector<CDecorationGroup> shownGroups;
        for (const CShownGroup& g : shown) {
            layout.StackGroup(g.group, y);
            // The flag is read after SetStyle above, so the label tells what holds for the newly
            // chosen style.
            if (auto* label = qobject_cast<QLabel*>(dialog_.Control(g.label)))
                label->setText(params.*g.flag != 0 ? QCoreApplication::translate("CVitrelleFrameDialog", "(透過○)")
                                                   : QCoreApplication::translate("CVitrelleFrameDialog", "(透過×)"));
            layout.ShowGroup(kGroupTables[g.group], true);
            shownGroups.push_back(g.group);
        }
        // Closes the colour windows of groups that are now hidden and passes the current
        // transparency flags to the others.
        dialog_.Colours().FollowStyle(shownGroups);
        // Done once the groups have their final places and visibility.
        ArrangeTabOrder(&dialog_);
    }
    dialog_.update();
    dialog_.RenderCurrent();
    dialog_.RedrawChildren();
}

// The three buttons keep their ids and meaning in the record; only their look changes. The near
// button, for instance, shows Top in vertical writing and Left otherwise.
void CFrameDialogBinding::UpdateAlignmentButtons()
{
    const bool vertical = dialog_.Params().direction == CVLParams::kVertical;
    const std::array<CAlignmentPicture, 3> pictures =
        vertical ? std::array{CAlignmentPicture::Top, CAlignmentPicture::Middle, CAlignmentPicture::Bottom}
                 : std::array{CAlignmentPicture::Left, CAlignmentPicture::Centre, CAlignmentPicture::Right};
    const std::array<const char*, 3> tips = vertical ? std::array{QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "上揃え"),
                                                                  QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "中央揃え"),
                                                                  QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "下揃え")}
                                                     : std::array{QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "左揃え"),
                                                                  QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "中央揃え"),
                                                                  QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "右揃え")};
    // The order must match pictures and tips, which are read with the same index.
    const std::array<int, 3> ids{CFrameId::kAlignNear, CFrameId::kAlignCentre, CFrameId::kAlignFar};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(dialog_.Control(ids[i]))) {
            button->setIcon(AlignmentIcon(pictures[i]));
            button->setToolTip(QCoreApplication::translate("CVitrelleFrameDialog", tips[i]));
            button->setAccessibleName(button->toolTip());
        }
    }
}

// Each call adds the deltas to the stored margins, which stay unchanged until the drag is
// finished. The deltas therefore have to count from the start of the drag: with a stored margin of
// 10, deltas of 3 and then 7 show 13 and then 17, and 17 is stored if the second call is the
// finishing one.
void CFrameDialogBinding::OnEdgeDrag(bool finished, const CVLEdgeDeltas& d)
{
    // A stored margin may sit anywhere in its range: the sums saturate instead of wrapping.
    const auto moved = [](std::int32_t margin, int delta) {
        // Added in 64 bits, where two 32-bit values cannot overflow: 2147483647 plus 5 gives
        // 2147483652, which the clamp brings back to 2147483647.
        const std::int64_t sum = std::int64_t(margin) + delta;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    CVLParams& params = dialog_.Params();
    struct CDraggedMargin {
        int id;
        std::int32_t CVLParams::*field;
        std::int32_t value;
    };
    const std::array<CDraggedMargin, 4> margins{{
        {CFrameId::kMarginLeft, &CVLParams::marginLeft, moved(params.marginLeft, d.left)},
        {CFrameId::kMarginTop, &CVLParams::marginTop, moved(params.marginTop, d.top)},
        {CFrameId::kMarginRight, &CVLParams::marginRight, moved(params.marginRight, d.right)},
        {CFrameId::kMarginBottom, &CVLParams::marginBottom, moved(params.marginBottom, d.bottom)},
    }};
    {
        // The fields show the moving margins without their handlers storing them, since a stored
        // value would be added to again by the next call. The block ends the quiet update before
        // the margins are stored and rendered.
        const CInternalUpdateAnchor quiet = dialog_.QuietUpdate();
        for (const CDraggedMargin& margin : margins)
            SetFieldText(margin.id, std::to_string(margin.value));
    }
    if (finished) {
        // Stored directly, because the fields' handlers were kept quiet above. All four are in
        // place before the one rendering.
        for (const CDraggedMargin& margin : margins)
            params.*margin.field = margin.value;
        dialog_.RenderCurrent();
    }
}

}  // namespace vitrelle
