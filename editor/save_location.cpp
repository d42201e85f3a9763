// SPDX-License-Identifier: MIT
#include "save_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

namespace vitrelle {

namespace {

// Not allowed in a name on Linux ('/'), or refused by the FAT and NTFS of memory cards and
// shared folders, or read as something else by a shell.
bool IsAwkward(QChar c)
{
    return QStringView(u"/\\:*?\"<>|").contains(c);
}

bool IsLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The longest start of `stem` of at most `maxBytes` bytes of UTF-8 that ends between two
// characters as the user sees them (a base letter keeps its marks, an emoji sequence stays whole).
QString CutToBytes(const QString& stem, int maxBytes)
{
    if (stem.toUtf8().size() <= maxBytes)
        return stem;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    qsizetype end = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        if (QStringView(stem).left(next).toUtf8().size() > maxBytes)
            break;
        end = next;
    }
    return stem.left(end);
}

}  // namespace

QString CSaveLocation::SuggestedFileName(const QString& text)
{
    QString stem;
    for (const QChar c : text) {
        if (IsLineEnd(c))
            break;
        if (c.category() == QChar::Other_Control)
            stem += u' ';
        else if (IsAwkward(c))
            stem += u'_';
        else
            stem += c;
    }
    stem = stem.trimmed();
    // A leading dot would hide the file; trailing dots vanish on memory cards.
    while (stem.startsWith(u'.'))
        stem = stem.mid(1).trimmed();
    stem = CutToBytes(stem, kMaxStemBytes).trimmed();
    while (stem.endsWith(u'.'))
        stem.chop(1);
    stem = stem.trimmed();
    return (stem.isEmpty() ? QStringLiteral("vitrelle") : stem) + QStringLiteral(".png");
}

QString CSaveLocation::CompanionFileName(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot that starts the name hides the file; it is no extension.
    if (dot <= nameStart)
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QString CSaveLocation::StartFolder(const QString& lastFolder, const QString& pictures, const QString& home)
{
    for (const QString& folder : {lastFolder, pictures, home}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir(folder).absolutePath();
    }
    return QString();
}

QString CSaveLocation::StartFolder(const QString& lastFolder)
{
    return StartFolder(lastFolder, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                       QDir::homePath());
}

}  // namespace vitrelle
