// SPDX-License-Identifier: MIT
#include "color_dialog_base.h"

#include "color_dialog_layout.h"
#include "color_dialog_placement.h"
#include "color_dialog_templates.h"
#include "color_picker_ctrl.h"
#include "color_value_editor.h"
#include "dialog_builder.h"
#include "lightness_picker_ctrl.h"
#include "sample_ctrl.h"
#include "tab_order.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShowEvent>

#include <utility>

namespace vitrelle {

// The steps depend on their order: the layout, the names and the tab order work on controls that
// Build has made, and the editor is attached once all of them are in place.
CColorDialogBase::CColorDialogBase(const QString& title, const CDialogTemplate& dialogTemplate,
                                   const CSampleFactory& makeSample, QWidget* parent)
    : QDialog(parent, Qt::Tool), title_(title)
{
    // Closing deletes the object, so a dialog has to be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setObjectName(QString::number(dialogTemplate.id));
    setWindowTitle(title_);
    // Three ids get widgets of their own; null leaves the control to the builder. The template
    // needs a kIdSample control, since sample_ stays null without one and the sample methods use
    // it unchecked.
    CDialogBuilder::Build(dialogTemplate, this, [&](const CDialogControl& control, QWidget* host) -> QWidget* {
        switch (control.id) {
            case kIdHueSaturationArea:
                return new CColorPickerCtrl(host);
            case kIdLightnessStrip:
                return new CLightnessPickerCtrl(host);
            case kIdSample:
                sample_ = makeSample(host);
                return sample_;
            default:
                return nullptr;
        }
    });
    LayOutColorDialog(this);
    NameControls();
    ArrangeTabOrder(this);
    editor_ = new CColorValueEditor(this);
}

void CColorDialogBase::NameControls()
{
    // Controls whose label is a single letter or that have none: their accessible names.
    static constexpr std::pair<int, const char*> kNames[] = {
        {kIdAlphaEdit, QT_TRANSLATE_NOOP("CColorDialog", "アルファ")},
        {kIdRedEdit, QT_TRANSLATE_NOOP("CColorDialog", "赤")},
        {kIdGreenEdit, QT_TRANSLATE_NOOP("CColorDialog", "緑")},
        {kIdBlueEdit, QT_TRANSLATE_NOOP("CColorDialog", "青")},
        {kIdHueEdit, QT_TRANSLATE_NOOP("CColorDialog", "色相")},
        {kIdSaturationEdit, QT_TRANSLATE_NOOP("CColorDialog", "彩度")},
        {kIdLightnessEdit, QT_TRANSLATE_NOOP("CColorDialog", "明度")},
        {kIdFillTypeCombo, QT_TRANSLATE_NOOP("CColorDialog", "塗りの種類")},
        {kIdGradientColorCombo, QT_TRANSLATE_NOOP("CColorDialog", "グラデーションの色")},
        {kIdBrowseButton, QT_TRANSLATE_NOOP("CColorDialog", "ファイルを選ぶ")},
    };
    // The table only marks its strings for translation; the lookup happens here, when the dialog
    // is built. Ids this template lacks are skipped.
    for (const auto& [id, name] : kNames) {
        if (QWidget* control = FindControl(this, id)) {
            control->setAccessibleName(QCoreApplication::translate("CColorDialog", name));
        }
    }
}

// The derived class is already destroyed here, so a slot run by this late `closed` must not use
// its members. After a normal close the call does nothing.
CColorDialogBase::~CColorDialogBase()
{
    // Also when the window goes with its parent instead of being closed.
    Finish();
}

void CColorDialogBase::OpenAndPlace(CSettingsStore* store, QWidget* mainWindow)
{
    store_ = store;
    // Falls back from the given window to the parent's top-level window. With neither, the dialog
    // is not placed here and its position is not saved.
    mainWindow_ = mainWindow != nullptr ? mainWindow : (parentWidget() != nullptr ? parentWidget()->window() : nullptr);
    if (store_ != nullptr && mainWindow_ != nullptr) {
        CColorDialogPlacement::Place(*store_, title_, this, mainWindow_);
        // A dialog still hidden is placed a second time by its first showEvent.
        placeWhenShown_ = !isVisible();
    }
}

void CColorDialogBase::MakeCheckerBrush(ARGB first, ARGB second)
{
    sample_->MakeCheckerBrush(first, second);
}

void CColorDialogBase::RepaintSample()
{
    sample_->update();
}

void CColorDialogBase::ShowControl(int id, bool show)
{
    if (QWidget* control = FindControl(this, id)) {
        control->setEnabled(show);
        control->setVisible(show);
    }
}

void CColorDialogBase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        // close() leads through closeEvent, so Escape also reports and saves through Finish.
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Changes take effect as they are made: there is nothing to confirm.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CColorDialogBase::closeEvent(QCloseEvent* event)
{
    // Runs while the window still has its geometry, which the saved position needs, and before the
    // deletion that follows an accepted close.
    Finish();
    event->accept();
}

void CColorDialogBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not move it. Clearing the flag first keeps this to one placement.
    if (placeWhenShown_ && !event->spontaneous()) {
        placeWhenShown_ = false;
        // Only a window on its way to the screen knows its frame, which the placement aligns.
        if (store_ != nullptr && mainWindow_ != nullptr) {
            CColorDialogPlacement::Place(*store_, title_, this, mainWindow_);
        }
    }
}

void CColorDialogBase::Finish()
{
    // Both closeEvent and the destructor come here; the first call does the work.
    if (finished_) {
        return;
    }
    // Set before the signal, so a slot that closes the dialog again cannot emit or save twice.
    finished_ = true;
    emit closed();
    // mainWindow_ is a QPointer and turns null if that window is destroyed first; the position is
    // then not saved.
    if (store_ != nullptr && mainWindow_ != nullptr) {
        CColorDialogPlacement::Save(*store_, title_, this, mainWindow_);
    }
}

}  // namespace vitrelle
