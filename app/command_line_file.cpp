// SPDX-License-Identifier: MIT
#include "command_line_file.h"

#include "export_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <filesystem>

namespace vitrelle {

namespace {

using CKind = CCommandLineFile::CKind;

// The kinds of image the save dialog writes: such a file stands for the image saved last time.
bool IsImageName(const QFileInfo& file)
{
    // Built once, on the first call. The suffix is what follows the last dot, so "a.b.PNG" gives
    // "PNG" and matches; the contents are not looked at.
    static const QStringList kImageSuffixes{QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("jpg"),
                                            QStringLiteral("jpeg")};
    return kImageSuffixes.contains(file.suffix(), Qt::CaseInsensitive);
}

// Gives the path to examine and sets `local`. When `local` is false the argument comes back
// unchanged.
QString LocalPath(const QString& argument, bool& local)
{
    local = true;
    // "file:" addresses come from file managers (%U); a path never starts with a scheme and colon
    // that QUrl takes as one, except a relative name like "a:b", which has no "//".
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
        local = false;
        return argument;
    }
    if (argument.contains(QStringLiteral("://"))) {
        local = false;
        return argument;
    }
    return argument;
}

}  // namespace

// The tests run from the address to the disk entry to the contents, and the first one that settles
// the kind returns. The path is set before each return, because both messages quote it.
CCommandLineFile CCommandLineFile::Examine(const QString& argument)
{
    CCommandLineFile file;
    bool local = true;
    const QString path = LocalPath(argument, local);
    if (!local) {
        file.kind = CKind::NotLocal;
        file.path = argument;
        return file;
    }
    const QFileInfo info(path);
    // Made absolute before the existence test, so a missing file is reported with its full
    // location: "x/../a.png" in /home/u gives /home/u/a.png.
    file.path = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists()) {
        file.kind = CKind::Missing;
        return file;
    }
    if (info.isDir()) {
        file.kind = CKind::Folder;
        return file;
    }
    // The reader needs somewhere to put the profiles; here the status alone is used and the items
    // are dropped.
    CImportProfileItems items;
    switch (ReadExportFile(std::filesystem::path(QFile::encodeName(file.path).toStdString()), items)) {
        case CExportFileStatus::Ok:
            file.kind = CKind::Profiles;
            break;
        case CExportFileStatus::CannotOpen:
            file.kind = CKind::Unreadable;
            break;
        // The name counts after the contents have failed to read as an export file, so an export
        // file called "a.png" is still Profiles. isFile() keeps devices and pipes from passing as
        // images.
        default:
            file.kind = info.isFile() && IsImageName(info) ? CKind::Image : CKind::NotProfiles;
            break;
    }
    return file;
}

QString CCommandLineFile::UserMessage() const
{
    // With no default label, a compiler that checks enum switches can point out a kind added later
    // without a message.
    switch (kind) {
        case CKind::Missing:
            return QCoreApplication::translate("CVitrelleApp", "ファイルが見つかりません。\n%1").arg(path);
        case CKind::Folder:
            return QCoreApplication::translate(
                       "CVitrelleApp",
                       "フォルダーは開けません。設定エクスポートファイル(*.vitrprof)を指定してください。\n%1")
                .arg(path);
        case CKind::NotProfiles:
            return QCoreApplication::translate("CVitrelleApp",
                                               "設定エクスポートファイル(*.vitrprof)として読み取れません。\n%1")
                .arg(path);
        case CKind::Unreadable:
            return QCoreApplication::translate("CVitrelleApp", "ファイルを開けません。\n%1").arg(path);
        case CKind::NotLocal:
            return QCoreApplication::translate(
                       "CVitrelleApp",
                       "この場所のファイルは開けません。コンピューター上のファイルを指定してください。\n%1")
                .arg(path);
        case CKind::Profiles:
        case CKind::Image:
            break;
    }
    return QString();
}

QString CCommandLineFile::TerminalMessage() const
{
    QString why;
    switch (kind) {
        case CKind::Missing:
            why = QStringLiteral("no such file");
            break;
        case CKind::Folder:
            why = QStringLiteral("is a folder; give a profile export file (.vitrprof)");
            break;
        case CKind::NotProfiles:
            why = QStringLiteral(
                "not a profile export file (.vitrprof), or a damaged one; "
                "only those and saved images (.png) can be opened");
            break;
        case CKind::Unreadable:
            why = QStringLiteral("cannot be opened for reading");
            break;
        case CKind::NotLocal:
            why = QStringLiteral("not a local file");
            break;
        case CKind::Profiles:
        case CKind::Image:
            return QString();
    }
    // The two-argument form of arg replaces both markers in one pass, so a path that itself
    // contains "%2" is left as it is.
    return QStringLiteral("vitrelle: %1: %2").arg(path, why);
}

}  // namespace vitrelle
