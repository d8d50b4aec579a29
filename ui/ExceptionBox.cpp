/*
 * Punctuates a failure message and shows it as an error through the WindowDialogs it is given.
 */
#include "ui/ExceptionBox.h"

#include "ui/Dialogs.h"

QString ExceptionBoxText(const QString &message)
{
    // The test for empty comes first because back() needs at least one character.
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void ShowExceptionBox(WindowDialogs &dialogs, QWidget *parent, const QString &message)
{
    dialogs.MessageBox(parent, ExceptionBoxText(message), kApplicationTitle, MessageIcon::Error);
}
