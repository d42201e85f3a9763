// SPDX-License-Identifier: MIT
#pragma once

#include "frame_dialog_template.h"

#include <QRect>
#include <QSize>

#include <array>
#include <span>
#include <vector>

class QWidget;

namespace vitrelle {

class CDialogUnits;

// The editing dialog's measured layout: where the preview goes, how the decoration groups stack
// below each other, and how the preview and the bottom row follow the window while the left
// column stays put. It moves the dialog's controls and owns none of them.
class CFrameDialogLayout {
public:
    explicit CFrameDialogLayout(QWidget& dialog) : dialog_(dialog) {}

    // Measures the placeholder's gaps to the dialog's edges and takes it out of the dialog.
    void TakePlaceholder();
    // Widens a list to the width its longest item needs, and the dialog with it.
    void FitListToItems(int id);
    // Squares every swatch around the centre of its template rectangle.
    void CenterSwatches();
    // Records the groups' shapes and the bottom row's distances to the bottom edge; from then on
    // Place moves the preview and the bottom row.
    void Measure(const CDialogUnits& units);
    // Gives the preview the dialog's new size less the measured gaps and keeps the bottom row at
    // its distance from the bottom edge.
    void Place(QWidget* preview, QSize size);

    bool IsReady() const { return ready_; }
    int PreviewLeft() const { return previewLeft_; }
    int PreviewTop() const { return previewTop_; }
    int PreviewRightGap() const { return previewRightGap_; }
    int PreviewBottomGap() const { return previewBottomGap_; }
    int GroupGap() const { return groupGap_; }
    int GroupTop() const { return groupTop_; }
    const std::vector<QRect>& GroupRects(CDecorationGroup group) const { return groupRects_[group]; }
    const std::vector<int>& BottomRowGaps() const { return bottomRowGaps_; }

    // Records each member's rectangle, tops and bottoms relative to the topmost member.
    void CaptureGroupRects(std::span<const int> group, std::vector<QRect>& rects) const;
    // Places the group with its topmost member at y, then advances y past it by the group gap.
    void StackGroup(std::span<const int> group, const std::vector<QRect>& rects, int& y);
    void StackGroup(CDecorationGroup group, int& y);
    // Enables and shows, or disables and hides, every member.
    void ShowGroup(std::span<const int> group, bool show);

private:
    QWidget* Control(int id) const;

    QWidget& dialog_;
    bool ready_ = false;
    int previewLeft_ = 0;
    int previewTop_ = 0;
    int previewRightGap_ = 0;
    int previewBottomGap_ = 0;
    std::array<std::vector<QRect>, kGroupCount> groupRects_;
    std::vector<int> bottomRowGaps_;
    int groupGap_ = 0;
    int groupTop_ = 0;
};

}  // namespace vitrelle
