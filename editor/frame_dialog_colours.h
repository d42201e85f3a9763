// SPDX-License-Identifier: MIT
#pragma once

#include "frame_dialog_template.h"

#include <QPointer>

#include <array>
#include <cstddef>
#include <vector>

namespace vitrelle {

class CColorDialogBase;
class CVitrelleFrameDialog;

// The editing dialog's colour windows: which button and swatch open which, one window of each
// kind at a time, and how open windows follow the record, the style and the preview background.
class CFrameDialogColours {
public:
    // Text, outline, outline 2, shadow, shadow 2, canvas and glow, in this order.
    static constexpr std::size_t kKinds = 7;

    explicit CFrameDialogColours(CVitrelleFrameDialog& dialog) : dialog_(dialog) {}

    // Points each swatch at the colour or fill of the record it shows.
    void BindSwatches();
    // Lets the colour buttons and swatches open their windows.
    void Connect();

    // Opens the window of a kind, or brings the open one to the front.
    void Open(std::size_t kind);
    CColorDialogBase* Window(std::size_t kind) const { return windows_[kind]; }
    // Brings every open window in line with the record.
    void SyncAll();
    // Closes the windows of hidden groups; those of shown groups learn the style's transparency rule.
    void FollowStyle(const std::vector<CDecorationGroup>& shown);
    // Gives every open window the preview background's checkerboard.
    void RecolourBoards();
    // Repaints every open window's sample, for a new writing direction.
    void RepaintSamples();
    // Closes every open window (their places are saved).
    void CloseAll();

private:
    void Sync(std::size_t kind, bool resendColour);

    CVitrelleFrameDialog& dialog_;
    std::array<QPointer<CColorDialogBase>, kKinds> windows_;
};

}  // namespace vitrelle
