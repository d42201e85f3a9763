// SPDX-License-Identifier: MIT
#include "color_dialog_placement.h"

#include "settings_keys.h"

#include "screen_geometry.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace vitrelle {

namespace {

// A saved place whose right edge lies left of this is not used: the window could hardly be reached.
constexpr int kMinimumReach = 100;

// The main window's own reference point: its frame's top-left corner, which is the maximised
// position while it is maximised.
QPoint MainOrigin(const QWidget* mainWindow)
{
    return mainWindow->pos();
}

// The main window's client area in screen coordinates; a menu bar is not part of it.
QRect MainClientArea(const QWidget* mainWindow)
{
    QRect area = mainWindow->geometry();
    if (const auto* frame = qobject_cast<const QMainWindow*>(mainWindow)) {
        if (const QWidget* menu = frame->menuWidget(); menu != nullptr && menu->isVisible()) {
            area.setTop(area.top() + menu->height());
        }
    }
    return area;
}

// Frame thickness plus half the title bar: how far a window's top may lie above its screen.
int TitleAllowance(const QWidget* dialog)
{
    const int thickness = std::max(0, dialog->geometry().left() - dialog->frameGeometry().left());
    int caption = dialog->geometry().top() - dialog->frameGeometry().top() - thickness;
    if (caption <= 0) {
        caption = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    }
    return thickness + caption / 2;
}

// The title's code units as they are, which name its values in the store.
std::u16string_view TitleUnits(const QString& title)
{
    return {reinterpret_cast<const char16_t*>(title.utf16()), static_cast<std::size_t>(title.size())};
}

QList<QRect> ScreenRects()
{
    QList<QRect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) {
        rects.append(screen->geometry());
    }
    return rects;
}

}  // namespace

std::u16string CColorDialogPlacement::ValueName(const QString& title, const char16_t* suffix)
{
    std::u16string name(TitleUnits(title));
    name += suffix;
    return name;
}

void CColorDialogPlacement::Place(const CSettingsStore& store, const QString& title, QWidget* dialog,
                                  const QWidget* mainWindow)
{
    if (mainWindow == nullptr) {
        return;
    }
    if (Get(store, kColourDialogInit, TitleUnits(title)) == 0) {
        const QRect client = MainClientArea(mainWindow);
        dialog->move(client.right() + 1 - dialog->frameGeometry().width(), client.top());
        return;
    }
    if (mainWindow->isMinimized()) {
        return;
    }
    const QSize size = dialog->frameGeometry().size();
    const QPoint origin = MainOrigin(mainWindow);
    const int x = Get(store, kColourDialogX, TitleUnits(title)) + origin.x();
    const int y = Get(store, kColourDialogY, TitleUnits(title)) + origin.y();
    if (x + size.width() < kMinimumReach) {
        return;
    }
    const QRect frame = KeepOnScreen(QRect(QPoint(x, y), size), TitleAllowance(dialog), ScreenRects());
    dialog->move(frame.topLeft());
}

bool CColorDialogPlacement::Save(CSettingsStore& store, const QString& title, const QWidget* dialog,
                                 const QWidget* mainWindow)
{
    if (mainWindow == nullptr || mainWindow->isMinimized()) {
        return false;
    }
    const QPoint relative = dialog->pos() - MainOrigin(mainWindow);
    const std::u16string_view units = TitleUnits(title);
    return Set(store, kColourDialogInit, units, 1) && Set(store, kColourDialogX, units, relative.x()) &&
           Set(store, kColourDialogY, units, relative.y());
}

QRect CColorDialogPlacement::KeepOnScreen(const QRect& frame, int allowance, const QList<QRect>& screens)
{
    QRect result = frame;
    if (screens.isEmpty() || frame.isEmpty()) {
        return result;
    }
    const bool onSomeScreen =
        std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.intersects(frame); });
    if (!onSomeScreen) {
        // A place on a screen that has gone: as much of the window as fits, top-left corner first.
        const QRect& screen = NearestScreen(screens, frame.topLeft());
        result.moveLeft(std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width())));
        result.moveTop(std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height())));
        return result;
    }
    const QRect& screen = NearestScreen(screens, frame.topLeft());
    if (frame.top() < screen.top() - allowance) {
        result.moveTop(screen.top());
    }
    return result;
}

}  // namespace vitrelle
