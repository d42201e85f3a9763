// SPDX-License-Identifier: MIT
#pragma once

#include "export_file.h"
#include "profile_check_list_dialog.h"
#include "settings_store.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vitrelle::test {

// A real store in a private folder, prompts answered from a script, and helpers to read the lists.
class ProfileDialogTest : public ::testing::Test {
protected:
    // A record that differs from every record made with another seed, in its font size too.
    static float FontSize(int seed) { return 10.0f + static_cast<float>(seed); }
    static std::unique_ptr<CVLParams> Record(int seed)
    {
        auto params = std::make_unique<CVLParams>();
        params->fontSize = FontSize(seed);
        params->rotation = static_cast<float>(seed);
        return params;
    }

    QString PathText(const std::string& name) const { return QString::fromStdString((temp / name).string()); }

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream(temp / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // An export file of (stored name, record seed) entries in the given order.
    void WriteExportFile(const std::string& name, const std::vector<std::pair<std::u16string, int>>& profiles)
    {
        std::vector<std::unique_ptr<CVLParams>> records;
        std::vector<std::pair<std::u16string, const CVLParams*>> entries;
        for (const auto& [valueName, seed] : profiles) {
            records.push_back(Record(seed));
            entries.emplace_back(valueName, records.back().get());
        }
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(WriteExportBytes(entries, bytes));
        WriteFile(name, bytes);
    }

    static QStringList Texts(const CProfileCheckListDialog& dialog)
    {
        QStringList texts;
        for (int row = 0; row < dialog.List()->count(); ++row) {
            texts << dialog.List()->item(row)->text();
        }
        return texts;
    }

    static std::vector<bool> Ticks(const CProfileCheckListDialog& dialog)
    {
        std::vector<bool> ticks;
        for (int row = 0; row < dialog.List()->count(); ++row) {
            ticks.push_back(dialog.List()->item(row)->checkState() == Qt::Checked);
        }
        return ticks;
    }

    static void SetTicked(const CProfileCheckListDialog& dialog, const QString& text, bool ticked)
    {
        const QList<QListWidgetItem*> found = dialog.List()->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        found.front()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    // Runs `run`, which may open a modal dialog; `drive` acts on that dialog from inside its event
    // loop, and a dialog still open afterwards is cancelled. The timer dies with this call, so a
    // dialog that never opens leaves nothing behind for the next test.
    static int RunModal(const std::function<int()>& run, const std::function<void(QDialog*)>& drive)
    {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&drive] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            drive(dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        timer.start(0);
        return run();
    }

    CTempFolder temp{"vitrelle-transfer"};
    CSettingsStore store{temp / "store"};
    CScriptedPrompts prompts;
};

}  // namespace vitrelle::test
