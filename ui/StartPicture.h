#pragma once
// The picture named on the command line: `carvemark PICTURE` starts with it loaded.

#include <QString>

class TForm1;

// Once the window's events run, loads the picture file at path as Load Picture loads a chosen
// file; one that cannot be loaded is reported in the exception box and the window goes on.
// An empty path loads nothing.
void OpenStartPicture(TForm1 &form, const QString &path);
