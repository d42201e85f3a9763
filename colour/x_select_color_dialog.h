// SPDX-License-Identifier: MIT
#pragma once

#include "color_dialog_base.h"

#include <optional>

namespace vitrelle {

class CXColorSampleCtrl;

// The plain colour dialog (323): edits one ARGB colour of its own and reports each new value to
// the host, which stores it; a value equal to the last one reported is not reported again.
class CXSelectColorDialog : public CColorDialogBase {
    Q_OBJECT

public:
    // The window is a tool window of `parent`.
    explicit CXSelectColorDialog(const QString& title, QWidget* parent = nullptr);

    CXColorSampleCtrl* Sample() const;
    ARGB Color() const { return color_; }
    bool IsTransparencyAllowed() const { return transparencyAllowed_; }
    // The last value reported through colorChanged, if any.
    const std::optional<ARGB>& LastSentColor() const { return lastSent_; }

    // Whether the colour's alpha counts: the opacity controls show only when it does.
    void SetTransparencyAllowed(bool allowed);
    // Shows a colour the host set; nothing is reported and the last reported value stays.
    void SetColor(ARGB color);

signals:
    // The user made a new colour; the host stores it and renders again before the dialog goes on.
    void colorChanged(ARGB color);

private:
    void ApplyColor();
    void Refresh();
    void UpdateOpacityControls();

    ARGB color_ = 0xFFFFFFFF;
    std::optional<ARGB> lastSent_;
    bool transparencyAllowed_ = true;
};

}  // namespace vitrelle
