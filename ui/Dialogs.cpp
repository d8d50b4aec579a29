/*
 * Shows the program's file, print, message and question dialogs with Qt's widgets. Each call runs
 * its dialog modally and returns once the user has closed it, with the outcome reduced to a bool
 * or an Answer. Opening and saving share one helper, which takes its starting point from the
 * caller's FileDialogState and writes the chosen name back there, so the next call with that state
 * starts at the same file.
 */
#include "ui/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Changes only state.fileName, and only when a file was accepted; after a cancel the state is as
// it was.
bool ExecuteFileDialog(QWidget *parent, FileDialogState &state, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Saving onto an existing file is accepted here without a question, so a caller that wants one
    // must ask it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The patterns match names in any letter case, as the loaders read them.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!state.filter.isEmpty())
        dialog.setNameFilters(state.filter.split(QStringLiteral(";;")));
    // The suffix may come with or without its full stop: ".nc" and "nc" both end up as "nc".
    QString suffix = state.defaultExt;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // An earlier file name wins over the folder, which counts only while no name is set.
    if (!state.fileName.isEmpty()) {
        const QFileInfo last(state.fileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else if (!state.folder.isEmpty()) {
        dialog.setDirectory(state.folder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    state.fileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

bool QtDialogs::ExecuteOpen(QWidget *parent, FileDialogState &state)
{
    return ExecuteFileDialog(parent, state, QFileDialog::AcceptOpen);
}

bool QtDialogs::ExecuteSave(QWidget *parent, FileDialogState &state)
{
    return ExecuteFileDialog(parent, state, QFileDialog::AcceptSave);
}

bool QtDialogs::ExecutePrint(QWidget *parent, QPrinter &printer)
{
    // The user's choices are written into the caller's printer; nothing is printed here.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::MessageBox(QWidget *parent, const QString &text, const QString &caption,
                           MessageIcon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    // A box sizes itself to its text: a caption longer than a short text would be cut off in
    // the title bar (the title bar's buttons take about 120 pixels).
    const int captionWidth = box.fontMetrics().horizontalAdvance(caption) + 120;
    // The text's label gets 60 pixels less than the width reckoned for the box: a caption of 200
    // pixels gives 320, and a label of at least 260.
    box.setStyleSheet(QStringLiteral("QLabel { min-width: %1px; }").arg(captionWidth - 60));
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.exec();
}

Answer QtDialogs::AskYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    // Enter answers No, and whatever result is not Yes counts as No too.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtDialogs::AskSaveDiscardCancel(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    // Alt and the underlined letter answer, as everywhere in the window.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    // Esc and closing the box end here as well, so that nothing is saved or discarded without a
    // clear choice.
    default:
        return Answer::Cancel;
    }
}

Answer QtDialogs::AskProceed(QWidget *parent, const QString &text, const QString &caption,
                             const QString &proceed)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Cancel, parent);
    QPushButton *go = box.addButton(proceed, QMessageBox::AcceptRole);
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // A button added with its own text has no standard button value to compare with the result of
    // exec, so the clicked button itself is checked. The answer is Yes or Cancel, never No.
    return box.clickedButton() == go ? Answer::Yes : Answer::Cancel;
}

bool QtDialogs::Execute(QDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
