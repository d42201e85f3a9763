// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace vitrelle {

class CSettingsStore;

// The last saved image files, newest first, kept in the store's "Recent File List" section.
class CRecentFileList {
public:
    static constexpr int kSize = 4;

    const QStringList& Entries() const { return entries_; }
    // Puts a file first, dropping an older entry of the same path and the oldest beyond the size.
    void Add(const QString& path);

    // Reads "File1" to "File4"; missing and empty values leave no entry.
    void Load(const CSettingsStore& store);
    // Clears the section, then writes "File1", "File2" ... for the entries in order.
    bool Save(CSettingsStore& store) const;

private:
    QStringList entries_;
};

}  // namespace vitrelle
