/*
 * Wraps the file dialogs and keeps the last folder of each file kind in QSettings. Both choosers
 * first fill in the start folder, then show the dialog, then store the folder of the accepted
 * path. The save side loops until a name is settled or the person cancels. No file is opened or
 * written here.
 */
#include "ui/SaveNames.h"

#include <QFileInfo>
#include <QSettings>

namespace {

QString FolderKey(FileKind kind)
{
    return kind == FileKind::Pictures ? QStringLiteral("folders/pictures")
                                      : QStringLiteral("folders/programs");
}

QSettings Settings()
{
    return QSettings(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
}

void StartInLastFolder(FileDialogState &state, FileKind kind)
{
    // The stored folder is used only while state proposes no name; otherwise state.folder stays as
    // it is.
    if (state.fileName.isEmpty())
        state.folder = LastFolder(kind);
}

} // namespace

QString LastFolder(FileKind kind)
{
    return Settings().value(FolderKey(kind)).toString();
}

void RememberFolder(FileKind kind, const QString &path)
{
    Settings().setValue(FolderKey(kind), QFileInfo(path).absolutePath());
}

QString WithDefaultExtension(const QString &name, const QString &ext)
{
    // Only the last suffix counts: with ".nc", "prog" becomes "prog.nc" while "prog.v2" stays. An
    // ext of "nc" gives the same result.
    if (ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return ext.startsWith(u'.') ? name + ext : name + u'.' + ext;
}

std::optional<QString> ChooseOpenName(WindowDialogs &dialogs, QWidget *parent,
                                      FileDialogState &state, FileKind kind)
{
    StartInLastFolder(state, kind);
    if (!dialogs.ExecuteOpen(parent, state))
        return std::nullopt;
    RememberFolder(kind, state.fileName);
    return state.fileName;
}

std::optional<QString> ChooseSaveName(WindowDialogs &dialogs, QWidget *parent,
                                      FileDialogState &state, FileKind kind)
{
    StartInLastFolder(state, kind);
    for (;;) {
        if (!dialogs.ExecuteSave(parent, state))
            return std::nullopt;
        // A folder, pipe or device is not replaced: the writer reports it. Asked here, once
        // the extension is on the name: a desktop's own dialog would ask about the name as
        // typed, and say nothing when "prog" becomes an existing prog.nc.
        state.fileName = WithDefaultExtension(state.fileName, state.defaultExt);
        const QFileInfo chosen(state.fileName);
        // A No leaves the completed name in state, so the dialog comes back proposing it; no
        // folder is stored until a name is settled.
        if (!chosen.exists() || !chosen.isFile() ||
            dialogs.AskYesNo(parent,
                             chosen.fileName() +
                                 QStringLiteral(" already exists.\nDo you want to replace it?"),
                             QStringLiteral("Confirm Save As")) == Answer::Yes) {
            RememberFolder(kind, state.fileName);
            return state.fileName;
        }
    }
}
