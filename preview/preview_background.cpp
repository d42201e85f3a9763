// SPDX-License-Identifier: MIT
#include "preview_background.h"

#include <QColor>

namespace vitrelle {

// Maps a mode number to its pair of checkerboard colours and keeps the cell brush in step with
// them, announcing real changes only.
const CPreviewBackgroundMode& CPreviewBackground::ModeEntry(int mode)
{
    if (mode < 0 || mode >= int(kModes.size()))
        mode = int(kModes.size()) - 1;
    return kModes[std::size_t(mode)];
}

CPreviewBackground::CPreviewBackground(QObject* parent)
    : QObject(parent), cellBrush_(QColor::fromRgba(cell_), Qt::SolidPattern)
{
}

void CPreviewBackground::SetMode(int mode)
{
    const CPreviewBackgroundMode& entry = ModeEntry(mode);
    if (entry.base == base_ && entry.cell == cell_)
        return;
    // Colours and brush are all replaced before the signal, so that directly connected slots read
    // the new values.
    base_ = entry.base;
    cell_ = entry.cell;
    cellBrush_ = QBrush(QColor::fromRgba(cell_), Qt::SolidPattern);
    emit changed();
}

}  // namespace vitrelle
