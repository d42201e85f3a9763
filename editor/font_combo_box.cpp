// SPDX-License-Identifier: MIT
#include "font_combo_box.h"

#include "fonts.h"

#include <QSignalBlocker>

namespace vitrelle {

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent) {}

QStringList CFontComboBox::LoadFamilies() const
{
    // The engine's own list, so that every listed family is one the renderer finds.
    QStringList names;
    for (const std::string& family : InstalledFontFamilies()) {
        if (names.size() == kMaxFamilies)
            break;
        names.append(QString::fromStdString(family));
    }
    return names;
}

void CFontComboBox::Fill()
{
    familyNames_ = LoadFamilies();
    if (familyNames_.size() > kMaxFamilies)
        familyNames_.erase(familyNames_.begin() + kMaxFamilies, familyNames_.end());
    clear();
    addItems(familyNames_);
    setCurrentIndex(-1);
}

void CFontComboBox::Attach()
{
    const QSignalBlocker quiet(this);
    Fill();
}

void CFontComboBox::ShowFamily(const QString& name)
{
    shownFamily_ = name;
    const int index = FindFamilyIndex(name);
    setCurrentIndex(index);
    if (index >= 0)
        return;
    const CVLFamilyChoice choice = ResolveFamily(name.toStdString());
    const QString used = QString::fromStdString(choice.family);
    // An installed family can be missing from the list under a localized name: it shows as is.
    setPlaceholderText(choice.substituted && !name.isEmpty() ? name + QStringLiteral(" → ") + used : used);
}

void CFontComboBox::Refresh()
{
    // Filling the list again changes the current index on the way; the dialog hears of a new
    // choice only when the user picks one.
    const QSignalBlocker quiet(this);
    const QString picked = GetSelectedFamilyName();
    Fill();
    if (!picked.isEmpty())
        ShowFamily(picked);
    else if (shownFamily_)
        ShowFamily(*shownFamily_);
}

void CFontComboBox::showPopup()
{
    Refresh();
    QComboBox::showPopup();
}

QString CFontComboBox::GetSelectedFamilyName() const
{
    const int index = currentIndex();
    if (index < 0 || index >= familyNames_.size())
        return QString();
    return familyNames_[index];
}

int CFontComboBox::FindFamilyIndex(const QString& name) const
{
    // QStringList::indexOf compares exactly, case included, and finds the first of equal names.
    return familyNames_.indexOf(name);
}

}  // namespace vitrelle
