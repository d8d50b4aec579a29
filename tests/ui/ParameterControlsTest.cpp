// The job parameter controls: guarded number boxes, boxes that take no typing, tilt, offset
// mode, N-words, G01 repetition, About, and the exception box's text.

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScrollBar>

#include "engine/EngineState.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ExceptionBox.h"

// The number boxes with a counter in place of the beep.
class NumberBoxTest : public WindowTest {
protected:
    // The base fixture builds the window first, since the later lines need it. Activation comes
    // next because Qt gives keyboard focus to a box just in an active window, and several tests
    // here depend on focus entering and leaving boxes.
    void SetUp() override
    {
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The handler captures this fixture, so a refusal adds one to the counter the tests read
        // and makes no sound.
        form->RefusedKeyBeep = [this] { ++beeps; };
    }

    // Looks a box up by object name, so the case tables can hold plain strings. An unknown name
    // gives null, and the callers use the result unchecked, so a renamed box must be renamed in
    // the tables too.
    QLineEdit *Box(const char *name) { return form->findChild<QLineEdit *>(name); }

    // Refusals since the last reset. Tests that count per row set it to 0 before the row's keys.
    int beeps = 0;
};

// The rows share one window, so order matters: the "x" row expects the 0.125 that Edit4 starts
// with and must come before the row that types "." into that box. In "1,2,3" the first comma gives
// "1.", the second is refused with one beep, and the 3 still lands, leaving 1.23. In the last row
// 1e999 is accepted but 1e9999 is not, so the last two nines beep.
TEST_F(NumberBoxTest, WhatIsTypedIsTheNumberAndAKeyThatCannotLeadToOneIsRefused)
{
    const struct {
        const char *box;
        const char *typed; // key by key over the whole text
        const char *shown;
        int beeps;
    } cases[] = {
        {"Edit3", "0,1", "0.1", 0},       // a decimal comma is the full stop
        {"Edit6", "1,5", "1.5", 0},       //
        {"Edit5", "1,2,3", "1.23", 1},    // a second separator is refused, the digits go on
        {"Edit5", "1.2.5", "1.25", 1},    //
        {"Edit4", "x", "0.125", 1},       // a key that cannot lead to a number: the text stays
        {"Edit10", "12a0", "120", 1},     //
        {"Edit9", "1 5", "1 ", 1},        // a blank after the number converts, a digit after it not
        {"Edit5", "1.5", "1.5", 0},       // "1." on the way converts
        {"Edit6", "-", "-", 0},           // a lone sign is on its way to a number
        {"Edit6", "+", "+", 0},           //
        {"Edit6", " ", " ", 0},           // so are blanks
        {"Edit6", "-2.5", "-2.5", 0},     // negative numbers pass
        {"Edit4", ".", ".", 0},           // the separator alone converts (to 0)
        {"Edit9", "1e", "1e", 0},         // an empty exponent converts
        {"Edit9", "1e-", "1e-", 0},       //
        {"Edit5", "0", "0", 0},           // zero passes the guard
        {"Edit3", "1e99999", "1e999", 2}, // too large for any number
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- '" + c.typed + "'");
        QLineEdit *box = Box(c.box);
        box->setFocus();
        // Reset after the focus change, so the count covers this row's keys alone.
        beeps = 0;
        TypeInto(box, c.typed);
        // Read while the box still has the focus. Leaving it would turn a text such as "-" into
        // the fallback number.
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(beeps, c.beeps);
    }
}

// Uses a caret in the middle of the text, where a guard that rewrote the whole text would show
// itself by moving the caret to the end.
TEST_F(NumberBoxTest, ARefusedKeyLeavesTextAndCaretAsTheyWere)
{
    form->Edit5->setFocus();
    TypeInto(form->Edit5, "4.25");
    QTest::keyClick(form->Edit5, Qt::Key_Left);
    QTest::keyClick(form->Edit5, Qt::Key_Left);
    // Two steps left from the end of the four characters put the caret at 2, just after the stop.
    // There a separator would give "4..25" and a sign "4.-25", neither of which can become a
    // number.
    for (const char *key : {"x", ",", ".", "-"}) {
        SCOPED_TRACE(key);
        beeps = 0;
        QTest::keyClicks(form->Edit5, key);
        EXPECT_EQ(form->Edit5->text(), "4.25");
        EXPECT_EQ(form->Edit5->cursorPosition(), 2);
        EXPECT_EQ(beeps, 1);
    }
    // The keypad's decimal key of a comma layout sends a comma: it gives the full stop.
    TypeInto(form->Edit5, "7");
    QTest::keyClick(form->Edit5, Qt::Key_Comma, Qt::KeypadModifier);
    QTest::keyClicks(form->Edit5, "5");
    EXPECT_EQ(form->Edit5->text(), "7.5");
}

// A refused paste beeps once, however many characters it has, and leaves the earlier text. The
// rows therefore lean on each other: three refusals expect the 1.234 pasted into Edit6 before
// them, and "3 inches" expects the -2 from the row above it.
TEST_F(NumberBoxTest, PastedTextIsTakenOrRefusedAsAWhole)
{
    const struct {
        const char *box;
        const char *pasted; // over the whole text
        const char *shown;
        int beeps;
    } cases[] = {
        {"Edit5", "1,5", "1.5", 0},     {"Edit6", "1,234", "1.234", 0}, // no thousands separators
        {"Edit6", "1,2,3", "1.234", 1}, {"Edit6", "1.2,3", "1.234", 1},
        {"Edit6", "1 5", "1.234", 1},   {"Edit4", "", "", 0},
        {"Edit3", " 0.3 ", " 0.3 ", 0}, {"Edit9", "1E+2", "1E+2", 0},
        {"Edit10", "+", "+", 0},        {"Edit10", " 2000 ", " 2000 ", 0},
        {"Edit6", "-2", "-2", 0},       {"Edit6", "3 inches", "-2", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- '" + c.pasted + "'");
        QLineEdit *box = Box(c.box);
        box->setFocus();
        beeps = 0;
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        // With everything selected the paste replaces the old text, so the guard judges the pasted
        // text by itself.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // An empty clipboard text has nothing to paste, so the empty row deletes the selection
        // instead. Emptying a box is accepted without a beep.
        if (*c.pasted)
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(beeps, c.beeps);
    }
}

// A text that is merely on its way to a number is tolerated during typing and settled when editing
// ends. Each box has its own fallback: 3 for Edit5 and Edit6, .125, 0.2, 15 and 1800 for the
// others.
TEST_F(NumberBoxTest, AHalfTypedNumberBecomesTheFallbackWhenEditingEnds)
{
    // Tab and a click elsewhere end editing by moving the focus; Enter ends it with the focus
    // still in the box.
    enum class End { Tab, Enter, Click };
    const struct {
        const char *box;
        const char *typed;
        End end;
        const char *shown;
    } cases[] = {
        {"Edit5", "", End::Tab, "3"},       {"Edit6", "-", End::Enter, "3"},
        {"Edit4", " ", End::Click, ".125"}, {"Edit3", "+", End::Tab, "0.2"},
        {"Edit9", "", End::Enter, "15"},    {"Edit10", "-", End::Click, "1800"},
        {"Edit5", "2.", End::Tab, "2."}, // a text that converts stays as typed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- '" + c.typed + "'");
        QLineEdit *box = Box(c.box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        // Checked before editing ends, so the change seen afterwards can come from the ending
        // alone.
        EXPECT_EQ(box->text().toStdString(), c.typed);
        switch (c.end) {
        case End::Tab:
            QTest::keyClick(box, Qt::Key_Tab);
            break;
        case End::Enter:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case End::Click:
            QTest::mouseClick(form->CheckBox3, Qt::LeftButton, {}, QPoint(6, 8));
            break;
        }
        EXPECT_EQ(box->text().toStdString(), c.shown);
    }
    // The counter is not reset between rows, so this covers the whole table: neither the
    // half-typed texts nor the change to the fallback beeps.
    EXPECT_EQ(beeps, 0);
}

// With both sweeps switched off the program is just eight fixed-form lines, so the fallbacks are
// easy to see in it: S1800 comes from the speed box and F15 from the feed box.
TEST_F(NumberBoxTest, MakeNcCommitsTheHalfTypedNumbersItReads)
{
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));
    TypeInto(form->Edit5, "-");
    TypeInto(form->Edit9, "");
    // The speed box keeps the focus when F5 arrives, so no focus change settles its "+". Make NC
    // has to do that itself before it reads the numbers.
    form->Edit10->setFocus();
    TypeInto(form->Edit10, "+");
    // F5 with the caret still in the speed box.
    QTest::keyClick(form->Edit10, Qt::Key_F5);
    EXPECT_EQ(form->Edit5->text(), "3");
    EXPECT_EQ(form->Edit9->text(), "15");
    EXPECT_EQ(form->Edit10->text(), "1800");
    // The engine's own value shows that the fallback was in place before the job read the box, not
    // just put on screen later.
    EXPECT_EQ(engine->SizeX, 3.0f);
    EXPECT_EQ(ProgramLines(*engine),
              std::vector<std::string>({"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15",
                                        "G00 Z.99", "G00 X0 Y0", "M30", " %"}));
}

// Unlike a refused key, a bad text set from code does not restore the earlier one: the fallback
// appears at once, with no focus or key involved. An empty text is left empty, and a decimal comma
// still becomes a full stop.
TEST_F(NumberBoxTest, ATextSetByTheProgramThatCannotLeadToANumberBecomesTheFallback)
{
    const struct {
        const char *box;
        const char *set;
        const char *shown;
    } cases[] = {{"Edit5", "x", "3"},   {"Edit6", "1;5", "3"},   {"Edit4", "z", ".125"},
                 {"Edit3", "q", "0.2"}, {"Edit9", "q", "15"},    {"Edit10", "q", "1800"},
                 {"Edit5", "", ""},     {"Edit5", "2.5", "2.5"}, {"Edit6", "1,5", "1.5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- '" + c.set + "'");
        Box(c.box)->setText(QString::fromLatin1(c.set));
        EXPECT_EQ(Box(c.box)->text().toStdString(), c.shown);
    }
}

TEST_F(WindowTest, DisplayBoxesTakeNoTyping)
{
    // Gives Edit7 some text, so that Backspace would have something to remove.
    form->Edit7->setText("8");
    for (QLineEdit *box : {form->Edit1, form->Edit2, form->Edit7, form->Edit8}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = box->text();
        QTest::keyClicks(box, "12a");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), before);
    }
    // The handler takes the key by reference and swallows it by setting it to null, which is
    // checked here without going through a key event.
    QChar key(u'x');
    form->Edit1KeyPress(key);
    EXPECT_TRUE(key.isNull());
}

// Each row starts from the position the row before it left: 0, then 1, then 90, then back to 89.
// The last step shows that a page step moves the slider by a single degree.
TEST_F(WindowTest, TiltSliderSetsTheTiltAndItsText)
{
    const struct {
        QAbstractSlider::SliderAction action;
        int value;
        const char *text;
    } cases[] = {
        {QAbstractSlider::SliderToMinimum, 0, "Tilt=0"},
        {QAbstractSlider::SliderSingleStepAdd, 1, "Tilt=1"},
        {QAbstractSlider::SliderToMaximum, 90, "Tilt=90"},
        {QAbstractSlider::SliderPageStepSub, 89, "Tilt=89"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        form->ScrollBar4->triggerAction(c.action);
        EXPECT_EQ(form->ScrollBar4->value(), c.value);
        // Whole degrees up to 90 are exact in a float, so comparing for equality is sound.
        EXPECT_EQ(engine->TiltDegrees, static_cast<float>(c.value));
        EXPECT_EQ(form->Edit8->text().toStdString(), c.text);
    }
}

// The mode numbers do not follow the button numbers: RadioButton3 gives 0. The last row goes back
// to RadioButton2, so a mode is also checked when chosen a second time.
TEST_F(WindowTest, RadioButtonsSetTheOffsetMode)
{
    const struct {
        QRadioButton *button;
        int mode;
    } cases[] = {{form->RadioButton1, 1},
                 {form->RadioButton2, 2},
                 {form->RadioButton3, 0},
                 {form->RadioButton2, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // Clicks near the left edge, on the round mark. A Qt radio button reacts just on its mark
        // and label, so the centre of a wide one could miss.
        QTest::mouseClick(c.button, Qt::LeftButton, {}, QPoint(6, c.button->height() / 2));
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(engine->OffsetMode, c.mode);
    }
}

TEST_F(WindowTest, CheckBoxesSetNWordsAndG01Repetition)
{
    const struct {
        QCheckBox *box;
        // A pointer to member lets one loop check a different engine field for each box.
        int EngineState::*field;
    } cases[] = {{form->CheckBox3, &EngineState::UseNCodes},
                 {form->CheckBox4, &EngineState::RepeatG01}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(6, c.box->height() / 2));
        EXPECT_EQ((*engine).*c.field, 1);
        // Space toggles the focused box back, so both the mouse and the keyboard are seen to reach
        // the engine, once for 1 and once for 0.
        QTest::keyClick(c.box, Qt::Key_Space);
        EXPECT_EQ((*engine).*c.field, 0);
    }
}

TEST_F(WindowTest, AboutShowsItsNotice)
{
    form->About1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "See readme file with this distribution :)");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
    // The version macro is joined to its neighbours as adjacent string literals, so it must itself
    // be a string literal. The expected text then follows a version change by itself.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Carvemark " CARVEMARK_VERSION
                                                       "\n(c) 2026 the Carvemark developers."));
}

// The last character's code decides: above 46, the code of '.', a stop is added. So '/' (47) and
// '7' (55) get one, while ')' (41), '!' (33) and '.' itself do not. An empty message stays empty.
TEST(ExceptionBox, AddsAFullStopAfterCharactersThatComeAfterIt)
{
    const struct {
        const char *message;
        const char *shown;
    } cases[] = {
        {"", ""},
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"Bad value (3)", "Bad value (3)"}, // ')' comes before '.'
        {"Stop!", "Stop!"},
        {"Folder /tmp/", "Folder /tmp/."}, // '/' comes after '.'
        {"Count 7", "Count 7."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ExceptionBoxText(QString::fromLatin1(c.message)).toStdString(), c.shown);
    }
}
