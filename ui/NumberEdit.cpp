#include "ui/NumberEdit.h"

#include <QLineEdit>
#include <QVariant>

#include "engine/NumberText.h"

namespace {

// The last text of the box that converted, kept on the box itself.
constexpr char kLastGoodText[] = "carvemarkLastGoodText";

} // namespace

void GuardNumberText(QLineEdit *box, const QString &fallback)
{
    const QString text = box->text();
    if (StrToFloat(text.toStdString())) {
        box->setProperty(kLastGoodText, text);
        return;
    }
    // Commands and shortcuts read the boxes without taking the focus, so the box may never
    // hold the cleared or half-typed text while the person goes on typing: the fallback stands
    // in for it, selected, and the next key replaces it.
    const QString last = box->property(kLastGoodText).toString();
    const QString sign = text.trimmed();
    QString replacement = fallback;
    int keep = 0;
    if ((sign == QLatin1String("-") || sign == QLatin1String("+")) && last != sign + fallback) {
        replacement = sign + fallback;
        keep = 1;
    }
    box->setText(replacement);
    box->setSelection(keep, static_cast<int>(replacement.size()) - keep);
}
