// SPDX-License-Identifier: MIT
#pragma once

#include "image.h"

#include <QString>

#include <memory>

class QClipboard;

namespace vitrelle {

// The clipboard copy of a rendered image and its temporary PNG file. The file has one fixed
// name shared by every running instance, in a folder only this user can enter.
class CImageOutput {
public:
    static constexpr const char* kTempPngName = "{636494DC-4629-4418-BE4E-920AC510F2E8}.tmp.png";

    // $XDG_RUNTIME_DIR/vitrelle/<name>, or /tmp/vitrelle-<uid>/<name> without a runtime folder.
    // The folder is made private (0700) and must be a real folder of this user, not a link;
    // empty when no such folder can be had.
    static QString GetTempPngPath();

    // Puts the image on the clipboard: as PNG bytes (with alpha where the image has
    // transparency), as an opaque image for programs that only take bitmaps, and as the
    // temporary PNG file. Without the file (it could not be written) only the images are
    // offered. False when there is no image.
    static bool CopyImageToClipboard(const std::shared_ptr<CVLBitmap>& image, QClipboard* clipboard);

    // Deletes the temporary PNG unless the clipboard still offers it as its first file.
    static void CleanUpTempPng(QClipboard* clipboard);
};

}  // namespace vitrelle
