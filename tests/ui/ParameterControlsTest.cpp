// The job parameter controls: guarded number boxes, boxes that take no typing, tilt, offset
// mode, N-words, G01 repetition, About, and the exception box's text.

#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>

#include "engine/EngineState.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ExceptionBox.h"

TEST_F(WindowTest, NumberBoxesPutTheirFallbackBackWhenTheTextStopsConverting)
{
    struct Case {
        const char *box;
        const char *typed; // typed key by key over the whole text
        const char *shown;
    };
    const Case cases[] = {
        {"Edit5", "1.5", "1.5"}, // "1." on the way is accepted
        {"Edit5", "x", "3"},     // a bad text in Edit5 becomes "3"
        {"Edit6", "-", "-3"},    // a lone sign keeps its sign before the fallback
        {"Edit6", " ", "3"},     // blanks only
        {"Edit4", "z", ".125"},  // not "0.125", the starting text
        {"Edit3", "q", "0.2"},   {"Edit9", "q", "15"},
        {"Edit10", "q", "1800"}, {"Edit4", ".", "."}, // the separator alone converts (to 0)
        {"Edit6", "-2.5", "-2.5"},                    // a negative number typed over the text
        {"Edit9", "1e", "1e"},                        // an empty exponent converts
        {"Edit5", "0", "0"},                          // zero passes the guard
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- '" + c.typed + "'");
        auto *box = form->findChild<QLineEdit *>(c.box);
        TypeInto(box, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.shown);
    }
}

TEST_F(WindowTest, NumberBoxesRejectCommasAndInnerBlanksAsAWhole)
{
    // The whole text arrives at once, as when pasted over a selection.
    const struct {
        const char *box;
        const char *pasted;
        const char *shown;
    } cases[] = {
        {"Edit5", "1,5", "3"},          {"Edit6", "1 5", "3"},     {"Edit4", "", ".125"},
        {"Edit3", " 0.3 ", " 0.3 "},    {"Edit9", "1E+2", "1E+2"}, {"Edit10", "+", "+1800"},
        {"Edit10", " 2000 ", " 2000 "}, {"Edit6", "-2", "-2"}, // negative values pass too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- '" + c.pasted + "'");
        auto *box = form->findChild<QLineEdit *>(c.box);
        box->selectAll();
        box->insert(QString::fromLatin1(c.pasted));
        EXPECT_EQ(box->text().toStdString(), c.shown);
    }
}

TEST_F(WindowTest, DeletingTheWholeTextShowsTheFallbackAtOnce)
{
    form->Edit5->setFocus();
    QTest::keyClick(form->Edit5, Qt::Key_End);
    QTest::keyClick(form->Edit5, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit5->text(), "3");
}

TEST_F(WindowTest, DisplayBoxesTakeNoTyping)
{
    form->Edit7->setText("8");
    for (QLineEdit *box : {form->Edit1, form->Edit2, form->Edit7, form->Edit8}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = box->text();
        QTest::keyClicks(box, "12a");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), before);
    }
    QChar key(u'x');
    form->Edit1KeyPress(key);
    EXPECT_TRUE(key.isNull());
}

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
        EXPECT_EQ(engine->TiltDegrees, static_cast<float>(c.value));
        EXPECT_EQ(form->Edit8->text().toStdString(), c.text);
    }
}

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
        QTest::mouseClick(c.button, Qt::LeftButton, {}, QPoint(6, c.button->height() / 2));
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(engine->OffsetMode, c.mode);
    }
}

TEST_F(WindowTest, CheckBoxesSetNWordsAndG01Repetition)
{
    const struct {
        QCheckBox *box;
        int EngineState::*field;
    } cases[] = {{form->CheckBox3, &EngineState::UseNCodes},
                 {form->CheckBox4, &EngineState::RepeatG01}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(6, c.box->height() / 2));
        EXPECT_EQ((*engine).*c.field, 1);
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
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
}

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
