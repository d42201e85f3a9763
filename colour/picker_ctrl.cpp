// SPDX-License-Identifier: MIT
#include "picker_ctrl.h"

#include "colour_model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vitrelle {

namespace {

// Turns mouse events into calls of PickAt, which each picker implements, and keeps the hue and
// saturation that the pickers share. A left press sets the tracking flag, moves pick while it is
// set, and release, Escape, loss of focus, hiding, disabling or deactivation clear it. An
// accessibility factory gives screen readers the picker's Description as its name, so a picker
// that overrides Description is announced correctly without further code.
class CPickerAccessible : public QAccessibleWidget {
public:
    explicit CPickerAccessible(CPickerCtrl* picker) : QAccessibleWidget(picker, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<const CPickerCtrl*>(widget())->Description();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* PickerFactory(const QString&, QObject* object)
{
    // Qt asks the installed factories about objects of other classes too; null passes the object
    // on.
    if (auto* picker = qobject_cast<CPickerCtrl*>(object)) {
        return new CPickerAccessible(picker);
    }
    return nullptr;
}

}  // namespace

CPickerCtrl::CPickerCtrl(int initialHue, int initialSaturation, QWidget* parent)
    : QWidget(parent), hue(initialHue), saturation(initialSaturation)
{
    // The static initialiser runs once per process, so further pickers do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(PickerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Focus lets Escape and a focus change end a drag; it is never reached by Tab.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::ArrowCursor);
}

QString CPickerCtrl::Description() const
{
    return QCoreApplication::translate("CColorDialog", "色相 %1、彩度 %2").arg(hue).arg(saturation);
}

void CPickerCtrl::CancelTracking()
{
    tracking = false;
}

void CPickerCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Set before picking, so code that reacts to the pick already sees IsTracking() as true.
    tracking = true;
    PickAt(event->position().toPoint());
}

void CPickerCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // After Escape the button may still be down; the cleared flag makes the remaining moves do
    // nothing.
    if (tracking)
        PickAt(event->position().toPoint());
}

void CPickerCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after a cancelled drag must not pick, or it would change the value the cancel left
    // in place.
    if (event->button() != Qt::LeftButton || !tracking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the last pick, so code that reacts to it can tell that the drag is over.
    tracking = false;
    PickAt(event->position().toPoint());
}

void CPickerCtrl::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed only during a drag; otherwise it goes on to the base class and can still
    // close the dialog.
    if (tracking && event->key() == Qt::Key_Escape) {
        CancelTracking();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPickerCtrl::focusOutEvent(QFocusEvent* event)
{
    CancelTracking();
    QWidget::focusOutEvent(event);
}

void CPickerCtrl::hideEvent(QHideEvent* event)
{
    CancelTracking();
    QWidget::hideEvent(event);
}

void CPickerCtrl::changeEvent(QEvent* event)
{
    // A disabled widget or an inactive window (a modal box, another application) ends the drag.
    if ((event->type() == QEvent::EnabledChange && !isEnabled()) ||
        (event->type() == QEvent::ActivationChange && !isActiveWindow()))
        CancelTracking();
    QWidget::changeEvent(event);
}

void CPickerCtrl::SetHue(int value)
{
    SetHueSaturation(value, saturation);
}

void CPickerCtrl::SetSaturation(int value)
{
    SetHueSaturation(hue, value);
}

void CPickerCtrl::SetHueSaturation(int newHue, int newSaturation)
{
    // Clamped before the comparison, so an out-of-range value that ends up at the current one
    // causes no repaint: hue 240 becomes 239.
    newHue = std::clamp(newHue, 0, kHueLimit);
    newSaturation = std::clamp(newSaturation, 0, kSaturationLimit);
    if (newHue == hue && newSaturation == saturation)
        return;
    hue = newHue;
    saturation = newSaturation;
    update();
}

}  // namespace vitrelle
