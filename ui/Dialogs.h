#pragma once
// The window's modal dialogs behind one interface, so that tests can answer them without blocking.

#include <QString>

class QPrinter;
class QWidget;

// What a file dialog keeps between uses: the name chosen last (proposed again next time), and
// the filter and default extension that the last command set up.
struct FileDialogState {
    QString fileName;
    QString filter;     // one entry: "description|patterns", patterns separated by ';'
    QString defaultExt; // ".BMP"; added to a name typed without an extension
};

enum class MessageIcon { None, Warning, Error };

class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;
    // Shows an open dialog set up from state. Returns true, with the chosen full path in
    // state.fileName, when the user confirms; false (state unchanged) when they cancel.
    virtual bool ExecuteOpen(QWidget *parent, FileDialogState &state) = 0;
    // The same for a save dialog; an existing file is chosen without a question.
    virtual bool ExecuteSave(QWidget *parent, FileDialogState &state) = 0;
    // Lets the user choose and set up a printer; false when they cancel.
    virtual bool ExecutePrint(QWidget *parent, QPrinter &printer) = 0;
    // A modal message box with an OK button.
    virtual void MessageBox(QWidget *parent, const QString &text, const QString &caption,
                            MessageIcon icon) = 0;
};

// The dialogs of the desktop.
class QtDialogs : public WindowDialogs {
public:
    bool ExecuteOpen(QWidget *parent, FileDialogState &state) override;
    bool ExecuteSave(QWidget *parent, FileDialogState &state) override;
    bool ExecutePrint(QWidget *parent, QPrinter &printer) override;
    void MessageBox(QWidget *parent, const QString &text, const QString &caption,
                    MessageIcon icon) override;
};

// The filter of a file dialog state as a Qt name filter: "bitmap (*.bmp)|*.BMP" becomes
// "bitmap (*.bmp) (*.BMP *.bmp)". Both cases of each pattern are listed, since the file names
// of a Linux desktop are case-sensitive. Empty for an empty filter.
QString QtNameFilter(const QString &filter);
