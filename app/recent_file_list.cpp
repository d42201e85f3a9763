#include "recent_file_list.h"

#include "settings_store.h"

#include <QFileInfo>

#include <string>

namespace vitrelle {

namespace {

constexpr char16_t kSection[] = u"Recent File List";

std::u16string EntryName(int number)
{
    return u"File" + QString::number(number).toStdU16String();
}

}  // namespace

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    const QString full = QFileInfo(path).absoluteFilePath();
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
        const QString path = QString::fromStdU16String(store.GetString(kSection, EntryName(number)));
        if (!path.isEmpty() && !entries_.contains(path)) {
            entries_.append(path);
        }
    }
}

bool CRecentFileList::Save(CSettingsStore& store) const
{
    bool ok = store.ClearSection(kSection).Ok();
    int number = 1;
    for (const QString& path : entries_) {
        ok = store.WriteString(kSection, EntryName(number++), path.toStdU16String()) && ok;
    }
    return ok;
}

}  // namespace vitrelle
