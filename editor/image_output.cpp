// SPDX-License-Identifier: MIT
#include "image_output.h"

#include "bitmap_holder.h"
#include "bitmap_view.h"
#include "encode_png.h"
#include "io/output_file.h"

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vitrelle {
namespace {

// Makes `folder` when missing and checks that it is a folder of ours that nobody else can
// enter: a link, another owner or wider rights mean someone else may be waiting there.
bool EnsurePrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

// The opaque copy as a QImage, for programs that take only bitmaps; it keeps the copy's pixels.
QImage OpaqueImage(const CBitmapHolder& opaque)
{
    return BitmapView(opaque.Bitmap());
}

}  // namespace

QString CImageOutput::GetTempPngPath()
{
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        folder = std::string(runtime) + "/vitrelle";
    else
        folder = "/tmp/vitrelle-" + std::to_string(::getuid());
    if (!EnsurePrivateFolder(folder))
        return QString();
    return QString::fromStdString(folder) + QLatin1Char('/') + QLatin1String(kTempPngName);
}

bool CImageOutput::CopyImageToClipboard(const std::shared_ptr<CVLBitmap>& image, QClipboard* clipboard)
{
    if (!image || !image->IsValid() || clipboard == nullptr)
        return false;
    CBitmapHolder withAlpha;
    CBitmapHolder opaque;
    if (!withAlpha.LoadFromBitmap(*image) || !opaque.LoadOpaqueFromBitmap(*image))
        return false;
    const std::shared_ptr<CVLBitmap>& encoded = withAlpha.hasTransparency ? withAlpha.Bitmap() : opaque.Bitmap();
    if (!encoded || !encoded->IsValid())
        return false;

    // A fully opaque image needs no alpha channel in its file.
    const auto png = EncodePng(*encoded, withAlpha.hasTransparency ? CVLPngColor::Rgba32 : CVLPngColor::Rgb24);
    auto mime = std::make_unique<QMimeData>();
    if (png) {
        mime->setData(QStringLiteral("image/png"),
                      QByteArray(reinterpret_cast<const char*>(png->data()), static_cast<qsizetype>(png->size())));
    }
    mime->setImageData(OpaqueImage(opaque));

    const QString path = GetTempPngPath();
    // Written under a temporary name and renamed: a link planted at the fixed name is replaced,
    // never followed.
    if (png && !path.isEmpty() && ReplaceFileAtomically(path.toStdString(), *png).empty()) {
        const QUrl url = QUrl::fromLocalFile(path);
        mime->setUrls({url});
        mime->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    }
    clipboard->setMimeData(mime.release());
    return true;
}

void CImageOutput::CleanUpTempPng(QClipboard* clipboard)
{
    const QString path = GetTempPngPath();
    if (path.isEmpty())
        return;
    if (clipboard != nullptr) {
        const QMimeData* mime = clipboard->mimeData();
        if (mime != nullptr && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().toLocalFile() == path)
            return;
    }
    QFile::remove(path);
}

}  // namespace vitrelle
