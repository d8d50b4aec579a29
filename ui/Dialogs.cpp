#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

QString QtNameFilter(const QString &filter)
{
    if (filter.isEmpty())
        return {};
    const qsizetype bar = filter.indexOf(u'|');
    const QString description = bar < 0 ? filter : filter.left(bar);
    QStringList patterns;
    if (bar >= 0) {
        for (const QString &p : filter.mid(bar + 1).split(u';', Qt::SkipEmptyParts)) {
            for (const QString &variant : {p, p.toLower(), p.toUpper()}) {
                if (!patterns.contains(variant))
                    patterns << variant;
            }
        }
    }
    if (patterns.isEmpty())
        return description;
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

namespace {

bool ExecuteFileDialog(QWidget *parent, FileDialogState &state, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString nameFilter = QtNameFilter(state.filter);
    if (!nameFilter.isEmpty())
        dialog.setNameFilter(nameFilter);
    QString suffix = state.defaultExt;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!state.fileName.isEmpty()) {
        const QFileInfo last(state.fileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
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
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::MessageBox(QWidget *parent, const QString &text, const QString &caption,
                           MessageIcon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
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
