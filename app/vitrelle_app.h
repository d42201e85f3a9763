// SPDX-License-Identifier: MIT
#pragma once

#include "recent_file_list.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>

namespace vitrelle {

class CMainFrame;
class CPreviewBackground;
class CPrompts;
class CSettingsStore;
class CVitrelleDoc;
class CSaveKeyFilter;
class CCopyKeyFilter;

// Where the application keeps its settings and how it talks to the user; tests change both.
struct CVitrelleAppOptions {
    std::filesystem::path settingsFolder;  // empty: the per-user default folder
    CPrompts* prompts = nullptr;           // null: real message boxes, file dialogs and browser
    // None: the build's setting. Empty: the program has no home page.
    std::optional<QString> homePageBase;
};

// The desktop program's application object: identity, settings store, the document, frame and
// view, the application-wide Ctrl+S key, the commands of the Help and Tools menus, and the
// orderly shut-down that writes every setting before removing them all when the user asked for it.
class CVitrelleApp : public QObject {
    Q_OBJECT

public:
    explicit CVitrelleApp(CVitrelleAppOptions options = {});
    ~CVitrelleApp() override;

    // Opens the store, creates the main window and shows it. Profile export files named on the
    // command line open the import dialog once the main window is up; an image names the document;
    // anything else is reported (message box and standard error) and the program starts anyway.
    // False when the program cannot start.
    bool InitInstance(const QStringList& files = {});
    // Everything after the main window has gone: the recent files are written, then the settings
    // are removed when the user asked for it. Returns the exit code to end with.
    int ExitInstance(int exitCode);

    CMainFrame* MainFrame() const { return frame_.get(); }
    CVitrelleDoc* Document() const { return document_.get(); }
    CSettingsStore* Store() const { return store_.get(); }
    CPrompts& Prompts() const { return *prompts_; }
    CRecentFileList& RecentFiles() { return recentFiles_; }
    // The preview's background pair, shared with every colour swatch; not made yet (null).
    CPreviewBackground* PreviewBackground() const { return previewBackground_.get(); }

    bool RemoveSettingsOnExit() const { return removeSettingsOnExit_; }
    // The home page's base address in use; empty when the program offers none.
    QString HomePage() const;

    void OnAppAbout();
    void OnHomePage();
    void OnRemoveSettings();

private:
    void OnApplicationCommand(int command);
    void ReportStoreProblems();
    // Sorts the files named on the command line: export files go to `profileFiles`, the first
    // image names the document, and each file that cannot be used is reported on standard error
    // and gets a sentence in the list returned for the message box.
    QStringList SortCommandLineFiles(const QStringList& files, QStringList& profileFiles);
    // The import dialog for each file in turn, while the main window is open.
    void ImportProfileFiles(const QStringList& paths);

    CVitrelleAppOptions options_;
    std::unique_ptr<CPrompts> ownPrompts_;
    CPrompts* prompts_ = nullptr;
    std::unique_ptr<CSettingsStore> store_;
    CRecentFileList recentFiles_;
    std::unique_ptr<CVitrelleDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    CSaveKeyFilter* saveKeyFilter_ = nullptr;
    CCopyKeyFilter* copyKeyFilter_ = nullptr;
    // The preview's checkerboard colours, shared with the colour swatches; made before the frame.
    std::unique_ptr<CPreviewBackground> previewBackground_;
    bool removeSettingsOnExit_ = false;
};

}  // namespace vitrelle
