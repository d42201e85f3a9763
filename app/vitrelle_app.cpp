// SPDX-License-Identifier: MIT
#include "vitrelle_app.h"

#include "preview_background.h"

#include "about_dlg.h"
#include "app_identity.h"
#include "command_line_file.h"
#include "commands.h"
#include "copy_key_filter.h"
#include "home_page.h"
#include "main_frame.h"
#include "profile_transfer.h"
#include "qt_prompts.h"
#include "save_key_filter.h"
#include "settings_keys.h"
#include "settings_store.h"
#include "store_message.h"
#include "unregister_dialog.h"
#include "vitrelle_doc.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

// Resources of a static library must be registered by name, outside any namespace.
static void InitAppResources()
{
    Q_INIT_RESOURCE(vitrelle);
}

namespace vitrelle {

CVitrelleApp::CVitrelleApp(CVitrelleAppOptions options) : options_(std::move(options))
{
    InitAppResources();
    if (options_.prompts != nullptr) {
        prompts_ = options_.prompts;
    } else {
        ownPrompts_ = std::make_unique<CQtPrompts>();
        prompts_ = ownPrompts_.get();
    }
}

CVitrelleApp::~CVitrelleApp()
{
    if (saveKeyFilter_ != nullptr) {
        qApp->removeEventFilter(saveKeyFilter_);
    }
    if (copyKeyFilter_ != nullptr) {
        qApp->removeEventFilter(copyKeyFilter_);
    }
}

bool CVitrelleApp::InitInstance(const QStringList& files)
{
    // No application display name: Qt would add it to the caption of every window that does not
    // end with it. The main window puts the title in its caption itself; the others stand alone.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vitrelle/vitrelle.png")));

    const std::filesystem::path folder =
        options_.settingsFolder.empty() ? CSettingsStore::DefaultFolder() : options_.settingsFolder;
    store_ = std::make_unique<CSettingsStore>(folder);
    recentFiles_.Load(*store_);

    document_ = std::make_unique<CVitrelleDoc>(&recentFiles_);
    previewBackground_ = std::make_unique<CPreviewBackground>();
    const CEditorContext context{store_.get(), prompts_, previewBackground_.get()};
    frame_ = std::make_unique<CMainFrame>(*store_, *document_, context);
    connect(frame_.get(), &CMainFrame::applicationCommand, this, &CVitrelleApp::OnApplicationCommand);
    connect(qApp, &QGuiApplication::commitDataRequest, frame_.get(),
            [frame = frame_.get()](QSessionManager&) { frame->OnEndSession(); });

    QStringList profileFiles;
    const QStringList problems = SortCommandLineFiles(files, profileFiles);

    if (Get(*store_, kInstalled) != 0) {
        frame_->RemoveMenuCommand(kCommandRemoveSettings);
    }
    if (!OffersHomePage(HomePage())) {
        frame_->RemoveMenuCommand(kCommandHomePage);
    }

    saveKeyFilter_ = new CSaveKeyFilter(
        [this] {
            if (frame_) {
                frame_->ExecuteCommand(kCommandSaveAs);
            }
        },
        this);
    qApp->installEventFilter(saveKeyFilter_);
    copyKeyFilter_ = new CCopyKeyFilter(
        frame_.get(), [this] { return frame_ && frame_->ExecuteCommand(kCommandCopyImage); }, this);
    qApp->installEventFilter(copyKeyFilter_);

    frame_->RestoreWindowPlacement();
    frame_->show();
    ReportStoreProblems();
    if (!problems.isEmpty()) {
        prompts_->ShowMessage(frame_.get(), problems.join(QStringLiteral("\n\n")));
    }
    if (!profileFiles.isEmpty()) {
        QTimer::singleShot(0, this, [this, profileFiles] { ImportProfileFiles(profileFiles); });
    }
    return true;
}

QStringList CVitrelleApp::SortCommandLineFiles(const QStringList& files, QStringList& profileFiles)
{
    // Export files are imported once the window is up; any other file only names the document, as
    // it stands for the image saved last time. What cannot be used is reported, and the program
    // starts all the same.
    QStringList problems;
    for (const QString& argument : files) {
        const CCommandLineFile file = CCommandLineFile::Examine(argument);
        if (file.kind == CCommandLineFile::CKind::Profiles) {
            profileFiles << file.path;
        } else if (file.kind == CCommandLineFile::CKind::Image) {
            if (document_->PathName().isEmpty()) {
                document_->SetPathName(file.path);
            }
        } else {
            std::fprintf(stderr, "%s\n", file.TerminalMessage().toLocal8Bit().constData());
            problems << file.UserMessage();
        }
    }
    return problems;
}

void CVitrelleApp::ImportProfileFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!frame_ || !frame_->isVisible()) {
            return;
        }
        ImportProfilesFromFile(*store_, *prompts_, frame_.get(), path);
    }
}

void CVitrelleApp::ReportStoreProblems()
{
    // Opened for reading only (a full disk) is, for the user, the same as not opened: nothing
    // they change will be kept.
    if (!store_->IsOpen() || store_->IsReadOnly()) {
        prompts_->ShowMessage(
            frame_.get(),
            WithStoreReason(QCoreApplication::translate(
                                "CVitrelleApp",
                                "設定を保存するファイルを開けませんでした。このまま使えますが、設定は保存されません。"),
                            store_->IsOpen() ? store_->ReadOnlyReason() : store_->OpenFailure()));
        return;
    }
    if (const auto& kept = store_->DamagedFileKeptAs()) {
        prompts_->ShowMessage(frame_.get(),
                              QCoreApplication::translate("CVitrelleApp",
                                                          "設定ファイルが壊れていたため、新しい設定ファイルで始めます。"
                                                          "壊れたファイルは次の名前で残してあります。\n%1")
                                  .arg(QString::fromStdString(kept->string())));
    }
}

int CVitrelleApp::ExitInstance(int exitCode)
{
    if (frame_) {
        // Whatever ended the run, the window's own settings are written before anything is removed.
        frame_->OnDestroy();
        frame_.reset();
    }
    if (store_) {
        recentFiles_.Save(*store_);
        if (removeSettingsOnExit_) {
            store_->DeleteRoot();
        }
    }
    return exitCode;
}

void CVitrelleApp::OnApplicationCommand(int command)
{
    switch (command) {
        case kCommandAbout:
            OnAppAbout();
            break;
        case kCommandHomePage:
            OnHomePage();
            break;
        case kCommandRemoveSettings:
            OnRemoveSettings();
            break;
        default:
            break;
    }
}

void CVitrelleApp::OnAppAbout()
{
    CAboutDlg about(frame_.get(), OffersHomePage(HomePage()));
    connect(&about, &CAboutDlg::homePageRequested, this, &CVitrelleApp::OnHomePage);
    about.exec();
}

QString CVitrelleApp::HomePage() const
{
    return options_.homePageBase.value_or(HomePageBase());
}

void CVitrelleApp::OnHomePage()
{
    if (!OffersHomePage(HomePage())) {
        return;
    }
    // A browser that fails to start says so itself; the program shows nothing more.
    prompts_->OpenUrl(HomePageUrl(HomePage()));
}

void CVitrelleApp::OnRemoveSettings()
{
    CUnregisterDialog dialog(frame_.get());
    dialog.SetRemoveOnExit(removeSettingsOnExit_);
    if (dialog.exec() == QDialog::Accepted) {
        removeSettingsOnExit_ = dialog.RemoveOnExit();
    }
}

}  // namespace vitrelle
