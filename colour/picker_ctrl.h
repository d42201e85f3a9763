#pragma once

#include <QWidget>

namespace vitrelle {

// Mouse tracking shared by the colour pickers: a left press starts picking, moves keep picking,
// the release picks a last time, and anything that takes the mouse or the window away cancels.
class CPickerCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CPickerCtrl(QWidget* parent = nullptr);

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

private:
    bool tracking = false;
};

}  // namespace vitrelle
