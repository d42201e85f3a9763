// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <QString>

#include <memory>
#include <string>

namespace vitrelle {

class CVLBitmap;
class CVitrelleFrameDialog;
struct CVLEncodeOptions;

// The editing dialog's image output: saving the preview's image as PNG, WebP or JPEG, copying it to the
// clipboard, and whether closing would lose an image that differs from the one saved last.
class CFrameDialogOutput {
public:
    explicit CFrameDialogOutput(CVitrelleFrameDialog& dialog);
    ~CFrameDialogOutput();

    // Lets the save button save.
    void Connect();

    // The image of the current text and record when there is one that can be saved or copied,
    // otherwise null. Finishes a render still outstanding.
    std::shared_ptr<CVLBitmap> CurrentImage() const;
    // Menu commands the view hands on: save (kCommandSaveAs) and copy (kCommandCopyImage).
    void OnCommand(int command);
    // The save command: asks for a file name, or says there is nothing to save.
    void OnSaveImage();
    bool SaveImageAs(const std::shared_ptr<CVLBitmap>& image);
    void CopyImageToClipboard();
    // Whether the main window may close now; asks about an unsaved image.
    bool ConfirmClose();

private:
    // The path the save dialog offers: the one chosen last in this run, else the suggested name
    // in the folder saved in last (kept in the store), the Pictures folder or home.
    QString InitialSavePath() const;
    // Renders the current text and record at twice their size and writes the image to `path` in
    // the saved image's format; false when that failed.
    bool SaveCompanion(const QString& path, const CVLEncodeOptions& options);

    CVitrelleFrameDialog& dialog_;
    // The last path chosen for saving, and what was saved last.
    QString lastSavePath_;
    std::unique_ptr<CVLParams> savedParams_;
    std::u16string savedText_;
};

}  // namespace vitrelle
