#pragma once
// Choosing file names: the folders remembered between runs, the default extension and the
// question before an existing file is replaced.

#include <optional>

#include <QString>

#include "ui/Dialogs.h"

class QWidget;

// The kinds of files whose folder the dialogs remember: pictures (loaded, saved, millcut) and
// programs.
enum class FileKind { Pictures, Programs };

// The folder a file of kind was last opened from or saved to, in this run or an earlier one;
// empty when none was.
QString LastFolder(FileKind kind);
// Remembers the folder of path as the last one for kind.
void RememberFolder(FileKind kind, const QString &path);

// name with ext (".nc") added when its file name has no extension of its own.
QString WithDefaultExtension(const QString &name, const QString &ext);

// Shows the open dialog of state, starting in the last folder of kind when it proposes no name.
// Returns the chosen path, or nothing when the person cancels.
std::optional<QString> ChooseOpenName(WindowDialogs &dialogs, QWidget *parent,
                                      FileDialogState &state, FileKind kind);

// Shows the save dialog of state, adds its default extension to the chosen name and asks before
// an existing file of that name is replaced; a No shows the dialog again. Returns the final
// path (kept in state, so the next save proposes it), or nothing when the person cancels.
std::optional<QString> ChooseSaveName(WindowDialogs &dialogs, QWidget *parent,
                                      FileDialogState &state, FileKind kind);
