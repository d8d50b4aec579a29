#include "ui/StartPicture.h"

#include <QTimer>

#include "ui/Unit1.h"

void OpenStartPicture(TForm1 &form, const QString &path)
{
    if (path.isEmpty()) {
        return;
    }
    // After the window has been shown and activated, as if the user had chosen the file at once.
    QTimer::singleShot(0, &form, [&form, path] { form.OpenNamedPicture(path); });
}
