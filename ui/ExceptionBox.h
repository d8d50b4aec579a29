#pragma once
// The application's exception box: what the user sees when a command fails.

#include <QString>

class QWidget;
class WindowDialogs;

// The application title, the caption of the exception box and of the window's own messages.
inline const QString kApplicationTitle = QStringLiteral("gravix6");

// The message as the box shows it: a full stop is added when the message is not empty and its
// last character comes after "." in character order ("disk full" gets one, "done." and "(3)"
// do not).
QString ExceptionBoxText(const QString &message);

// Shows message in the exception box: caption "gravix6", error icon, OK.
void ShowExceptionBox(WindowDialogs &dialogs, QWidget *parent, const QString &message);
