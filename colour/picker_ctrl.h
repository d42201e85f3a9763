// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace vitrelle {

// Mouse tracking shared by the colour pickers: a left press starts picking, moves keep picking,
// the release picks a last time, and anything that takes the mouse or the window away cancels.
class CPickerCtrl : public QWidget {
    Q_OBJECT

public:
    // Both pickers show a hue and a saturation; they start at the given values.
    CPickerCtrl(int initialHue, int initialSaturation, QWidget* parent = nullptr);

    int Hue() const { return hue; }
    int Saturation() const { return saturation; }
    // The setters clamp to the ranges, repaint later and send no notification.
    void SetHue(int value);
    void SetSaturation(int value);
    void SetHueSaturation(int newHue, int newSaturation);

    // What the picker shows, in words; screen readers get it as the picker's accessible name,
    // read afresh each time they ask.
    virtual QString Description() const;

    bool IsTracking() const { return tracking; }
    // Ends a drag without picking again; the value picked so far stays.
    void CancelTracking();

protected:
    // Takes the picker's value from a point in widget coordinates, clamped to the picker's range.
    virtual void PickAt(QPoint point) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

    int hue;
    int saturation;

private:
    bool tracking = false;
};

}  // namespace vitrelle
