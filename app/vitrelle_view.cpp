// SPDX-License-Identifier: MIT
#include "vitrelle_view.h"

#include "commands.h"
#include "profile_transfer.h"
#include "vitrelle_frame_dialog.h"

#include <QResizeEvent>

namespace vitrelle {

// The dialog is a child of this widget, so Qt deletes it together with the view.
CVitrelleView::CVitrelleView(const CEditorContext& context, QWidget* parent)
    : QWidget(parent), context_(context), dialog_(new CVitrelleFrameDialog(context, this))
{
    dialog_->InitDialog();
    // The template's size, and what initialisation added for lists wider than their template.
    templateSize_ = dialog_->size();
    dialog_->show();
}

bool CVitrelleView::ConfirmClose() const
{
    return dialog_->ConfirmClose();
}

bool CVitrelleView::IsCommandEnabled(int command) const
{
    switch (command) {
        case kCommandSaveAs:
        case kCommandCopyImage:
            return dialog_->HasImage();
        // Commands not listed above count as enabled, so a new one that needs an image has to be
        // added to the cases.
        default:
            return true;
    }
}

void CVitrelleView::OnCommand(int command)
{
    // The check is repeated here, so a save or copy without an image does nothing, whichever way
    // the command arrived.
    if (!IsCommandEnabled(command)) {
        return;
    }
    // The profile export and import need nothing of the editing dialog.
    if (command == kCommandExportSettings || command == kCommandImportSettings) {
        // Both pointers may be null in a context; export and import then do nothing.
        if (context_.store != nullptr && context_.prompts != nullptr) {
            if (command == kCommandExportSettings) {
                ExportProfiles(*context_.store, *context_.prompts, this);
            } else {
                ImportProfiles(*context_.store, *context_.prompts, this);
            }
        }
        return;
    }
    // The dialog handles the command first, so receivers of the signal run after it has returned.
    dialog_->OnCommand(command);
    emit dialogCommand(command);
}

QSize CVitrelleView::sizeHint() const
{
    // Measured once in the constructor, so the hint stays the same when resizeEvent later
    // stretches the dialog.
    return templateSize_;
}

void CVitrelleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the dialog, so it is fitted by hand; the position is relative to this
    // widget, hence 0, 0.
    dialog_->setGeometry(0, 0, event->size().width(), event->size().height());
    dialog_->update();
}

}  // namespace vitrelle
