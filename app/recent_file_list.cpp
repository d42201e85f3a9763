// SPDX-License-Identifier: MIT
#include "recent_file_list.h"

#include "settings_keys.h"

#include <QFileInfo>

#include <string>

namespace vitrelle {

namespace {

// The part of an entry's name after "File".
std::u16string EntryNumber(int number)
{
    return QString::number(number).toStdU16String();
}

}  // namespace

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    // The list compares and stores absolute paths, so a relative name and its full form count as
    // one entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing before prepending moves a known path instead of doubling it: with A, B, C stored,
    // adding C gives C, A, B.
    entries_.removeAll(full);
    entries_.prepend(full);
    while (entries_.size() > kSize) {
        entries_.removeLast();
    }
}

void CRecentFileList::Load(const CSettingsStore& store)
{
    entries_.clear();
    for (int number = 1; number <= kSize; ++number) {
        const QString path = QString::fromStdU16String(Get(store, kRecentFile, EntryNumber(number)));
        // Gaps close up: if only File1 and File3 hold paths, they become the first two entries.
        if (!path.isEmpty() && !entries_.contains(path)) {
            entries_.append(path);
        }
    }
}

bool CRecentFileList::Save(CSettingsStore& store) const
{
    // Without the clearing, a list that shrank from four entries to two would leave the old File3
    // and File4 to be loaded again.
    bool ok = store.ClearSection(kRecentFile.Section()).Ok();
    int number = 1;
    for (const QString& path : entries_) {
        ok = Set(store, kRecentFile, EntryNumber(number++), path.toStdU16String()) && ok;
    }
    return ok;
}

}  // namespace vitrelle
