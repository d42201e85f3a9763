// SPDX-License-Identifier: MIT
#pragma once

#include "prompts.h"

#include <QStringList>
#include <QUrl>

#include <deque>
#include <optional>
#include <vector>

namespace vitrelle::test {

// Prompts that answer from a script and remember what the program asked or opened.
class CScriptedPrompts : public CPrompts {
public:
    QStringList messages;
    QStringList questions;
    std::vector<QUrl> openedUrls;
    std::deque<CAnswer> answers;                   // Cancel when empty
    std::deque<std::optional<QString>> fileNames;  // cancelled when empty
    std::vector<CFileChoice> fileChoices;          // their option flags point at nothing once answered
    std::vector<bool> optionsOffered;              // how each check box of a file dialog started
    std::deque<bool> optionAnswers;                // what a chosen file leaves it at; as offered when empty

    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    CAnswer Ask(QWidget*, const QString& text, CQuestion) override
    {
        questions << text;
        return Next(answers, CAnswer::Cancel);
    }
    std::optional<QString> ChooseSaveFile(QWidget*, const CFileChoice& choice) override { return NextFile(choice); }
    std::optional<QString> ChooseOpenFile(QWidget*, const CFileChoice& choice) override { return NextFile(choice); }
    bool OpenUrl(const QUrl& url) override
    {
        openedUrls.push_back(url);
        return true;
    }

private:
    template <class T>
    static T Next(std::deque<T>& script, T fallback)
    {
        if (script.empty()) {
            return fallback;
        }
        T value = script.front();
        script.pop_front();
        return value;
    }
    std::optional<QString> NextFile(const CFileChoice& choice)
    {
        fileChoices.push_back(choice);
        if (fileNames.empty()) {
            return std::nullopt;
        }
        const QString name = fileNames.front().value_or(QString());
        const bool chosen = fileNames.front().has_value();
        fileNames.pop_front();
        if (choice.option != nullptr) {
            optionsOffered.push_back(*choice.option);
            const bool answer = Next(optionAnswers, *choice.option);
            if (chosen)
                *choice.option = answer;
        }
        return chosen ? std::optional<QString>(name) : std::nullopt;
    }
};

}  // namespace vitrelle::test
