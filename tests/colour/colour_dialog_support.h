// SPDX-License-Identifier: MIT
#pragma once

#include "dialog_builder.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace vitrelle::test {

// Shows a dialog and makes it the active window, so that focus moves between its fields for real.
inline void ShowActive(QWidget* dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
}

// Types ASCII text into a field as the user would: click in it, select everything, type.
inline void TypeInto(QWidget* dialog, int id, const char* text)
{
    auto* field = FindControl<QLineEdit>(dialog, id);
    ASSERT_NE(field, nullptr) << id;
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    if (*text == '\0') {
        QTest::keyClick(field, Qt::Key_Delete);
    } else {
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
}

// Replaces a field's text in one change, as pasting over a selection does; for any text.
inline void PasteInto(QWidget* dialog, int id, const QString& text)
{
    auto* field = FindControl<QLineEdit>(dialog, id);
    ASSERT_NE(field, nullptr) << id;
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    field->insert(text);
}

// Moves the keyboard focus away from whatever field has it, to another control of the dialog.
inline void LeaveField(QWidget* dialog, int nextId)
{
    FindControl(dialog, nextId)->setFocus(Qt::TabFocusReason);
}

inline QString FieldText(const QWidget* dialog, int id)
{
    const auto* field = FindControl<QLineEdit>(dialog, id);
    return field != nullptr ? field->text() : QStringLiteral("<none>");
}

// A choice in a combo box's list as the user makes it, which the box reports as activated.
inline void Choose(QWidget* dialog, int id, int index)
{
    auto* combo = FindControl<QComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr) << id;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Runs the deletions that closed windows asked for.
inline void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The ARGB value of one pixel of a widget as it is painted now.
inline QRgb PixelOf(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixel(point);
}

// A small picture file: the left half in one colour and the right half in the other.
inline std::filesystem::path WriteTwoColourPng(const std::filesystem::path& path, QSize size, QRgb left, QRgb right)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, x < size.width() / 2 ? left : right);
        }
    }
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path;
}

}  // namespace vitrelle::test
