#pragma once
// Dialogs for window tests: file names and print answers given in advance, messages recorded.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QPrinter>
#include <QString>

#include "ui/Dialogs.h"

struct ShownMessage {
    QString text;
    QString caption;
    MessageIcon icon;
};

struct AskedQuestion {
    QString text;
    QString caption;
};

class FakeDialogs : public WindowDialogs {
public:
    bool ExecuteOpen(QWidget *, FileDialogState &state) override { return FileAnswer(state); }
    bool ExecuteSave(QWidget *, FileDialogState &state) override { return FileAnswer(state); }
    bool ExecutePrint(QWidget *, QPrinter &printer) override
    {
        ++printDialogs;
        if (printToFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToFile);
        return true;
    }
    void MessageBox(QWidget *, const QString &text, const QString &caption,
                    MessageIcon icon) override
    {
        messages.push_back({text, caption, icon});
    }
    Answer AskYesNo(QWidget *, const QString &text, const QString &caption) override
    {
        return Reply(text, caption, Answer::No);
    }
    Answer AskSaveDiscardCancel(QWidget *, const QString &text, const QString &caption) override
    {
        return Reply(text, caption, Answer::Cancel);
    }
    bool Execute(QDialog &dialog) override
    {
        if (answerDialog)
            answerDialog(dialog);
        return dialog.result() == QDialog::Accepted;
    }

    // The answers of the next file dialogs, in order: a full path, or nullopt to cancel.
    // A dialog with no answer left is cancelled.
    std::deque<std::optional<QString>> fileAnswers;
    // Each file dialog as it was set up when shown.
    std::vector<FileDialogState> shownFileDialogs;
    // The print dialog prints into this PDF file; empty: the user cancels.
    QString printToFile;
    int printDialogs = 0;
    std::vector<ShownMessage> messages;
    // The answers of the next questions, in order; a question with no answer left is closed
    // (No, or Cancel).
    std::deque<Answer> answers;
    std::vector<AskedQuestion> questions;
    // Answers each of the window's own dialogs (Machine, Roughing) in the user's place: fills
    // it in and presses OK or Cancel. None: the dialog is closed.
    std::function<void(QDialog &)> answerDialog;

private:
    Answer Reply(const QString &text, const QString &caption, Answer closed)
    {
        questions.push_back({text, caption});
        if (answers.empty())
            return closed;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool FileAnswer(FileDialogState &state)
    {
        shownFileDialogs.push_back(state);
        if (fileAnswers.empty())
            return false;
        const std::optional<QString> answer = fileAnswers.front();
        fileAnswers.pop_front();
        if (!answer)
            return false;
        state.fileName = *answer;
        return true;
    }
};
