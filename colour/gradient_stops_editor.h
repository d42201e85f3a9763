// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vitrelle {

class CVLBrushInfo;

// The small window behind the brush colour dialog's "詳細..." button: the gradient's angle and
// span, and the stops: which one is selected (shared with the colour dialog, whose fields edit
// its colour), its position, adding and removing. Changes go into the fill at once.
class CGradientStopsEditor : public QDialog {
    Q_OBJECT

public:
    // `fill` must have a record (CVLBrushInfo::GradientExtra) and outlive the editor.
    CGradientStopsEditor(CVLBrushInfo* fill, QWidget* parent);

    // Shows the fill's values again, `stop` selected, without reporting anything.
    void Refresh(int stop);
    int SelectedStop() const { return selected_; }

    QDoubleSpinBox* AngleBox() const { return angle_; }
    QComboBox* SpanBox() const { return span_; }
    QComboBox* StopBox() const { return stop_; }
    QDoubleSpinBox* PositionBox() const { return position_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }

signals:
    // The fill changed (angle, span, stops); `stop` is the selected stop afterwards.
    void gradientChanged(int stop);
    // The user selected another stop.
    void stopSelected(int stop);

private:
    void OnAngle(double degrees);
    void OnSpan(int index);
    void OnStop(int index);
    void OnPosition(double percent);
    void OnAdd();
    void OnRemove();

    CVLBrushInfo* fill_ = nullptr;
    int selected_ = 0;
    bool refreshing_ = false;
    QDoubleSpinBox* angle_ = nullptr;
    QLabel* spanLabel_ = nullptr;
    QComboBox* span_ = nullptr;
    QComboBox* stop_ = nullptr;
    QDoubleSpinBox* position_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace vitrelle
