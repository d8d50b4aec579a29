#pragma once
// The guard of a number box: what is typed is the number that is read, and a box holds a text
// that converts whenever a command reads it.

#include <functional>

#include <QString>
#include <QValidator>

class QLineEdit;

// What the guard makes of a box's text.
enum class NumberText {
    Converts, // StrToFloat takes it
    OnItsWay, // empty, blanks, or a lone sign (blanks around it allowed): typing goes on
    Refused,  // anything else
};

// The text with a decimal comma read as the full stop: a single comma in a text without a full
// stop becomes one ("1,5" gives "1.5", "1,234" gives "1.234"); any other text is returned as it
// is, so that a second separator is refused with the rest of the text.
QString WithFullStop(const QString &text);

// Classifies text as the guard does (after WithFullStop).
NumberText ClassifyNumberText(const QString &text);

// The guard itself, set as the box's validator. A key or a paste that would leave a refused
// text is undone by the box, text and caret as they were, and `refused` is called (the window
// beeps). A text on its way to a number stays while the person types; the box's fallback
// replaces it when editing ends (focus leaves, Enter) and when a command commits the box.
class NumberGuard : public QValidator {
public:
    NumberGuard(QLineEdit *box, QString fallback, std::function<void()> refused);

    const QString &Fallback() const { return fallback_; }
    void SetFallback(const QString &fallback) { fallback_ = fallback; }

    State validate(QString &text, int &caret) const override;
    void fixup(QString &text) const override;

protected:
    // A comma key is sent on as the full-stop key, so the box's own undo keeps the keystroke.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString fallback_;
    std::function<void()> refused_;
};

// Sets the guard on box.
NumberGuard *SetNumberGuard(QLineEdit *box, const QString &fallback, std::function<void()> refused);

// Gives the guard of box a new fallback (the same number in another unit, say); a box without
// a guard is left alone.
void SetNumberFallback(QLineEdit *box, const QString &fallback);

// A text set by the program that does not convert: a text on its way stays, any other becomes
// the fallback. Runs on every change of the box's text.
void GuardNumberText(QLineEdit *box);

// Ends the editing of a guarded box: a text on its way becomes the fallback. Boxes without a
// guard are left alone.
void CommitNumberText(QLineEdit *box);
