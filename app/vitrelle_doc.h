// SPDX-License-Identifier: MIT
#pragma once

#include "vitrelle_view.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vitrelle {

class CRecentFileList;

// The document of the single-window program: it holds no data, gives the window its title
// (the saved file's name, "無題" before the first save) and runs the close check.
class CVitrelleDoc : public QObject {
    Q_OBJECT

public:
    explicit CVitrelleDoc(CRecentFileList* recentFiles = nullptr, QObject* parent = nullptr);

    QString Title() const { return title_; }
    QString PathName() const { return pathName_; }
    // The window caption: the title, " - ", the application title.
    QString Caption() const;

    // Remembers the file the image went to: its name becomes the title, and it joins the recent files.
    void SetPathName(const QString& path, bool addToRecentFiles = true);

    void SetView(CVitrelleView* view) { view_ = view; }
    // Whether the main window may close; the view's dialog decides when there is one.
    bool CanCloseFrame() const;

signals:
    void titleChanged(const QString& caption);

private:
    CRecentFileList* recentFiles_;
    QPointer<CVitrelleView> view_;
    QString title_;
    QString pathName_;
};

}  // namespace vitrelle
