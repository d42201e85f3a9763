// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

#include <optional>

namespace vitrelle {

// The drop-down list of installed font families (CFrameId::kFont). It lists what the engine can
// render, reads the families again each time it opens, and keeps the choice by name across that.
class CFontComboBox : public QComboBox {
    Q_OBJECT

public:
    // At most this many families are listed.
    static constexpr int kMaxFamilies = 2048;

    explicit CFontComboBox(QWidget* parent = nullptr);

    // Fills the list; no item is selected afterwards.
    void Attach();
    // The selected family's name, or an empty string when nothing is selected.
    QString GetSelectedFamilyName() const;
    // The index of the first family named exactly `name` (case-sensitive), or -1.
    int FindFamilyIndex(const QString& name) const;
    const QStringList& FamilyNames() const { return familyNames_; }

    // Selects the family `name`. A family the list lacks leaves nothing selected and shows the
    // family the engine draws with instead, "name → substitute" when it stands in for a missing
    // one, so that the box is never blank and the record keeps its family until the user picks.
    void ShowFamily(const QString& name);

    // Re-reads the installed families and keeps the selection by name, as opening the list does.
    void Refresh();

    void showPopup() override;

protected:
    // The family names to list, in order; tests replace the installed fonts with their own.
    virtual QStringList LoadFamilies() const;

private:
    void Fill();

    QStringList familyNames_;
    std::optional<QString> shownFamily_;  // the family last shown, while the user has picked none
};

}  // namespace vitrelle
