// SPDX-License-Identifier: MIT
#pragma once

#include "colour_value.h"

#include <QBrush>
#include <QObject>

#include <array>

namespace vitrelle {

// One entry of the preview background choices: the label of its item in the background combo
// box and the two colours of its checkerboard (opaque ARGB).
struct CPreviewBackgroundMode {
    const char* label;  // UTF-8
    ARGB base;
    ARGB cell;
};

// The preview's checkerboard colours, owned by the application and shared by the preview
// control (which writes them) and the colour samples (which paint their checkerboards with them).
class CPreviewBackground : public QObject {
    Q_OBJECT
public:
    // The modes in the order of the background combo box; any other mode number means the last.
    static constexpr std::array<CPreviewBackgroundMode, 6> kModes{{
        {"明", 0xFFF5F5F5, 0xFFEBEBEB},
        {"中", 0xFF808080, 0xFF767676},
        {"暗", 0xFF404040, 0xFF363636},
        {"赤", 0xFFB7625E, 0xFFB25D59},
        {"緑", 0xFF429B52, 0xFF3D964D},
        {"青", 0xFF5B8CB9, 0xFF5687B4},
    }};
    static const CPreviewBackgroundMode& ModeEntry(int mode);

    explicit CPreviewBackground(QObject* parent = nullptr);

    // Takes the colours of `mode` and replaces the cell brush; emits changed() when a colour
    // differs from before.
    void SetMode(int mode);

    ARGB BaseColor() const { return base_; }
    ARGB CellColor() const { return cell_; }
    // A solid brush of the cell colour.
    const QBrush& CellBrush() const { return cellBrush_; }

signals:
    void changed();

private:
    ARGB base_ = 0xFF000000;
    ARGB cell_ = 0xFF000000;
    QBrush cellBrush_;
};

}  // namespace vitrelle
