// SPDX-License-Identifier: MIT
#pragma once

#include "dialog_template.h"
#include "dialog_units.h"

#include <QFont>
#include <QWidget>

#include <functional>

namespace vitrelle {

// Creates the controls of a dialog template inside a host widget at their converted pixel positions.
//
// Every control is placed absolutely (no layouts): the dialogs move their controls themselves.
// Each control's objectName is its numeric ID as text; labels with ID -1 stay unnamed.
class CDialogBuilder {
public:
    // Makes the widget for one row; returning nullptr gives the standard widget of the row's kind.
    using CControlFactory = std::function<QWidget*(const CDialogControl& control, QWidget* parent)>;

    // The font dialogs use on Linux: the application's UI font at the template's point size
    // (the template's Windows face names have no meaning here).
    static QFont DialogFont(const CDialogTemplate& dialogTemplate);

    // Sets the host's font, creates every control in template order and gives the host the
    // template's size. A label becomes the buddy of the nameless control (edit, combo box, slider)
    // beside it in the template; Tab goes through the controls in reading order. Returns the
    // units the positions were converted with.
    static CDialogUnits Build(const CDialogTemplate& dialogTemplate, QWidget* host,
                              const CControlFactory& factory = {});

    // The standard widget for a row, created as a child of parent and placed with units; its text
    // and list items are translated in `context`.
    static QWidget* CreateControl(const CDialogControl& control, const CDialogUnits& units, QWidget* parent,
                                  const char* context = "Dialog");

    // A template text in the user's language: the caption, a row's text or a list item.
    static QString Text(const CDialogTemplate& dialogTemplate, const char* text);
    static QString Caption(const CDialogTemplate& dialogTemplate);
};

// The control with a numeric ID among root's descendants, or nullptr.
QWidget* FindControl(const QWidget* root, int id);

template <class T>
T* FindControl(const QWidget* root, int id)
{
    return qobject_cast<T*>(FindControl(root, id));
}

}  // namespace vitrelle
