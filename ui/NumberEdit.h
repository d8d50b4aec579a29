#pragma once
// The guard of a number box: the box always holds a text that converts, and a person can still
// clear it and type any number, negative ones included.

#include <QString>

class QLineEdit;

// Puts fallback back, selected, when the text of box no longer converts, so the next key typed
// replaces it. A lone sign becomes the sign followed by the selected fallback ("-" gives "-3"
// with "3" selected), so "-5" can be typed over a cleared box; deleting that sign again leaves
// the plain fallback. Runs on every change of the box's text.
void GuardNumberText(QLineEdit *box, const QString &fallback);
