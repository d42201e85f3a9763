// SPDX-License-Identifier: MIT
#pragma once

#include "support/scripted_prompts.h"
#include "support/temp_folder.h"
#include "vitrelle_app.h"

#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vitrelle::test {

// A real application object on a real store in a private folder laid out as the user's would be
// (<temp>/Quillmere/ヴィトレル(x64)), answering its prompts from a script.
class AppTest : public ::testing::Test {
protected:
    std::filesystem::path QuillmereFolder() const { return temp.Path() / "Quillmere"; }
    std::filesystem::path StoreFolder() const { return QuillmereFolder() / "ヴィトレル(x64)"; }

    // Starts a new application on the same folder; the previous one is gone by then.
    CVitrelleApp& Start(const QStringList& files = {});
    // Closes the main window as the user would, then ends the application.
    void CloseAndExit();

    // Runs `drive` on the modal dialog that `open` brings up, once that dialog is showing.
    static void DriveModal(const std::function<void()>& open, const std::function<void(QWidget*)>& drive);

    CTempFolder temp{"vitrelle-app"};
    // What Start gives the application as its home page (none: the build's setting).
    std::optional<QString> homePageBase{QStringLiteral("https://home.example/vitrelle?ver=")};
    CScriptedPrompts prompts;
    std::unique_ptr<CVitrelleApp> app;
};

}  // namespace vitrelle::test
