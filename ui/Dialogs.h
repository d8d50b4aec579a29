#pragma once
// The window's modal dialogs behind one interface, so that tests can answer them without blocking.

#include <QString>

class QDialog;
class QPrinter;
class QWidget;

// What a file dialog keeps between uses: the name chosen last (proposed again next time), the
// folder it starts in when no name was chosen yet, and its filters and default extension.
struct FileDialogState {
    QString fileName;
    QString filter;     // Qt name filters separated by ";;": "Bitmaps (*.bmp);;All files (*)"
    QString defaultExt; // ".nc"; added to a name typed without an extension
    QString folder;     // where the dialog starts while fileName is empty
};

enum class MessageIcon { None, Warning, Error };

// What the person answered to a question.
enum class Answer { Yes, No, Save, Discard, Cancel };

class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;
    // Shows an open dialog set up from state. Returns true, with the chosen full path in
    // state.fileName, when the user confirms; false (state unchanged) when they cancel.
    virtual bool ExecuteOpen(QWidget *parent, FileDialogState &state) = 0;
    // The same for a save dialog. It asks nothing about an existing file: the command asks,
    // once the default extension has been added to the name.
    virtual bool ExecuteSave(QWidget *parent, FileDialogState &state) = 0;
    // Lets the user choose and set up a printer; false when they cancel.
    virtual bool ExecutePrint(QWidget *parent, QPrinter &printer) = 0;
    // A modal message box with an OK button.
    virtual void MessageBox(QWidget *parent, const QString &text, const QString &caption,
                            MessageIcon icon) = 0;
    // A modal question with Yes and No; Answer::Yes or Answer::No (No when closed otherwise).
    virtual Answer AskYesNo(QWidget *parent, const QString &text, const QString &caption) = 0;
    // A modal question with Save, Discard and Cancel; Cancel when closed otherwise.
    virtual Answer AskSaveDiscardCancel(QWidget *parent, const QString &text,
                                        const QString &caption) = 0;
    // Shows one of the window's own dialogs (Machine, Roughing) modally; true when the user
    // accepted it.
    virtual bool Execute(QDialog &dialog) = 0;
};

// The dialogs of the desktop.
class QtDialogs : public WindowDialogs {
public:
    bool ExecuteOpen(QWidget *parent, FileDialogState &state) override;
    bool ExecuteSave(QWidget *parent, FileDialogState &state) override;
    bool ExecutePrint(QWidget *parent, QPrinter &printer) override;
    void MessageBox(QWidget *parent, const QString &text, const QString &caption,
                    MessageIcon icon) override;
    Answer AskYesNo(QWidget *parent, const QString &text, const QString &caption) override;
    Answer AskSaveDiscardCancel(QWidget *parent, const QString &text,
                                const QString &caption) override;
    bool Execute(QDialog &dialog) override;
};
