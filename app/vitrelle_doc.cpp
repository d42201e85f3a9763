// SPDX-License-Identifier: MIT
#include "vitrelle_doc.h"

#include "app_identity.h"
#include "recent_file_list.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vitrelle {

// The recent file list is not owned and must outlive the document; with null, SetPathName leaves
// out that step.
CVitrelleDoc::CVitrelleDoc(CRecentFileList* recentFiles, QObject* parent)
    : QObject(parent), recentFiles_(recentFiles), title_(QCoreApplication::translate("CVitrelleDoc", "無題"))
{
}

QString CVitrelleDoc::Caption() const
{
    return title_ + QStringLiteral(" - ") + ApplicationTitle();
}

void CVitrelleDoc::SetPathName(const QString& path, bool addToRecentFiles)
{
    const QFileInfo file(path);
    pathName_ = file.absoluteFilePath();
    title_ = file.fileName();
    if (addToRecentFiles && recentFiles_ != nullptr) {
        recentFiles_->Add(pathName_);
    }
    // Sent last, so a receiver that asks for the path or the recent files already gets the new
    // ones.
    emit titleChanged(Caption());
}

bool CVitrelleDoc::CanCloseFrame() const
{
    // The QPointer turns null when the view is destroyed, and closing is then allowed without a
    // question.
    if (view_.isNull()) {
        return true;
    }
    return view_->ConfirmClose();
}

}  // namespace vitrelle
