// The window as people handle it: typing over a number, saving under names of their own,
// Tab out of the display boxes, the picture shown as it is cut, the edit progress, shortcuts
// and mnemonics, a dropped picture, remembered folders, undo, long listing lines, the area's
// proportions and the threshold level as a number.

#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "engine/EngineState.h"
#include "picture/Picture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ImageBox.h"

namespace {

void PutLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 2 x 1 BMP of 32 bits with an alpha mask (a version 4 header): the left pixel opaque white,
// the right one dark blue-gray (red 10, green 20, blue 30) and fully transparent.
QByteArray TransparentBmp()
{
    QByteArray b("BM");
    PutLittleEndian(b, 14 + 108 + 8, 4);
    PutLittleEndian(b, 0, 4);
    PutLittleEndian(b, 14 + 108, 4);
    PutLittleEndian(b, 108, 4); // header size
    PutLittleEndian(b, 2, 4);   // width
    PutLittleEndian(b, 1, 4);   // height
    PutLittleEndian(b, 1, 2);   // planes
    PutLittleEndian(b, 32, 2);  // bits per pixel
    PutLittleEndian(b, 3, 4);   // bit fields
    PutLittleEndian(b, 8, 4);   // image size
    PutLittleEndian(b, 2835, 4);
    PutLittleEndian(b, 2835, 4);
    PutLittleEndian(b, 0, 4);
    PutLittleEndian(b, 0, 4);
    PutLittleEndian(b, 0x00FF0000, 4); // red mask
    PutLittleEndian(b, 0x0000FF00, 4); // green
    PutLittleEndian(b, 0x000000FF, 4); // blue
    PutLittleEndian(b, 0xFF000000, 4); // alpha
    PutLittleEndian(b, 0x73524742, 4); // sRGB
    b.append(QByteArray(48, '\0'));    // end points, gamma
    PutLittleEndian(b, 0xFFFFFFFF, 4); // white, opaque
    PutLittleEndian(b, 0x000A141E, 4); // red 10, green 20, blue 30, alpha 0
    return b;
}

} // namespace

class HabitsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void LoadSmallPicture()
    {
        LoadThroughMenu(SavedBmp(ReliefTestImage(), "relief.bmp"));
        ASSERT_EQ(form->Edit1->text(), "60");
        TypeInto(form->Edit5, "1");
        TypeInto(form->Edit6, "0.75");
        TypeInto(form->Edit4, ".25");
    }
};

TEST_F(HabitsTest, ClearingABoxAndTypingGivesTheNumberTyped)
{
    // How the box is emptied before the number is typed.
    enum class Clear { SelectAllBackspace, BackspacesFromTheEnd, SelectAllDelete };
    const struct {
        const char *box;
        Clear clear;
        const char *typed;
    } cases[] = {
        {"Edit5", Clear::SelectAllBackspace, "6"},      // was "36"
        {"Edit4", Clear::SelectAllBackspace, "0.25"},   // was ".12525"
        {"Edit9", Clear::SelectAllBackspace, "20"},     // was "1520"
        {"Edit10", Clear::SelectAllBackspace, "12000"}, // was "180012000"
        {"Edit5", Clear::BackspacesFromTheEnd, "6"},
        {"Edit4", Clear::BackspacesFromTheEnd, "0.3"},
        {"Edit3", Clear::SelectAllDelete, "0.15"},
        {"Edit6", Clear::SelectAllBackspace, "-2.5"},
        {"Edit3", Clear::BackspacesFromTheEnd, "-0.1"},
        {"Edit9", Clear::SelectAllDelete, "+7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- " + c.typed);
        auto *box = form->findChild<QLineEdit *>(c.box);
        box->setFocus();
        switch (c.clear) {
        case Clear::SelectAllBackspace:
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Backspace);
            break;
        case Clear::BackspacesFromTheEnd:
            QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(box, Qt::Key_Backspace);
            break;
        case Clear::SelectAllDelete:
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
            break;
        }
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.typed);
    }

    // A sign typed by mistake is deleted with Backspace like any other character.
    form->Edit5->setFocus();
    QTest::keyClick(form->Edit5, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->Edit5, "-");
    EXPECT_EQ(form->Edit5->text(), "-");
    QTest::keyClick(form->Edit5, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit5->text(), "");
    QTest::keyClicks(form->Edit5, "7");
    EXPECT_EQ(form->Edit5->text(), "7");

    // Feed and speed reach the program as typed, so a feed the box takes but a controller would
    // misread ("+7") is refused when the program is made; a plain one is written as typed.
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(ProgramLines(*engine).size(), 0u);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text.toStdString(),
              "Feed: \"+7\" is not a plain decimal number (digits with at most one full stop); a "
              "controller would read it otherwise.");
    form->Edit9->setFocus();
    QTest::keyClick(form->Edit9, Qt::Key_Home);
    QTest::keyClick(form->Edit9, Qt::Key_Delete);
    QTest::keyClick(form.get(), Qt::Key_F5);
    const std::vector<std::string> lines = ProgramLines(*engine);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "S12000");
    EXPECT_EQ(lines[3], "M03 F7");
}

TEST_F(HabitsTest, EachSaveKeepsItsOwnNameFilterAndExtensionAndAsksBeforeReplacing)
{
    const QString programs = "CNC programs (*.nc);;Tape files (*.tap);;NGC programs (*.ngc);;"
                             "G-code files (*.gcode);;All files (*)";
    const QString bitmaps = "Bitmaps (*.bmp);;All files (*)";
    LoadSmallPicture();
    form->MakeNC1->trigger();
    const std::vector<std::string> program = ProgramLines(*engine);

    // Save CNC adds .nc to a name typed without an extension.
    dialogs.fileAnswers.push_back(dir.filePath("prog"));
    form->SaveCNC1->trigger();
    EXPECT_EQ(dialogs.shownFileDialogs.back().filter, programs);
    EXPECT_EQ(dialogs.shownFileDialogs.back().defaultExt, ".nc");
    const QByteArray saved = FileBytes(dir.filePath("prog.nc"));
    EXPECT_EQ(saved.count('\n'), static_cast<qsizetype>(program.size()));

    // Save Millcut Picture proposes its own (no) name, not prog.nc; "prog1" becomes prog1.bmp.
    dialogs.fileAnswers.push_back(dir.filePath("prog1"));
    form->SaveMillcutPicture1->trigger();
    EXPECT_EQ(dialogs.shownFileDialogs.back().fileName, "");
    EXPECT_EQ(dialogs.shownFileDialogs.back().filter, bitmaps);
    EXPECT_EQ(FileBytes(dir.filePath("prog1.bmp")).left(2), "BM");
    EXPECT_FALSE(QFile::exists(dir.filePath("prog1.nc")));

    // Save Picture likewise.
    dialogs.fileAnswers.push_back(dir.filePath("pic"));
    form->SavePicture1->trigger();
    EXPECT_EQ(dialogs.shownFileDialogs.back().fileName, "");
    EXPECT_EQ(dialogs.shownFileDialogs.back().filter, bitmaps);
    EXPECT_EQ(QImage(dir.filePath("pic.bmp")).size(), QSize(60, 40));

    // Save CNC proposes its own last name, with its filter. "prog" names the existing prog.nc:
    // No shows the dialog again, and the file stays; the next name is written.
    std::ofstream(dir.filePath("prog.nc").toStdString()) << "older";
    dialogs.fileAnswers.push_back(dir.filePath("prog"));
    dialogs.answers.push_back(Answer::No);
    dialogs.fileAnswers.push_back(dir.filePath("prog2.tap"));
    const size_t shown = dialogs.shownFileDialogs.size();
    form->SaveCNC1->trigger();
    ASSERT_EQ(dialogs.shownFileDialogs.size(), shown + 2);
    EXPECT_EQ(dialogs.shownFileDialogs[shown].fileName, dir.filePath("prog.nc"));
    EXPECT_EQ(dialogs.shownFileDialogs[shown].filter, programs);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "prog.nc already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialogs.questions[0].caption, "Confirm Save As");
    EXPECT_EQ(FileBytes(dir.filePath("prog.nc")), "older");
    EXPECT_EQ(FileBytes(dir.filePath("prog2.tap")), saved);

    // Yes replaces it; a cancelled dialog writes nothing.
    dialogs.fileAnswers.push_back(dir.filePath("prog.nc"));
    dialogs.answers.push_back(Answer::Yes);
    form->SaveCNC1->trigger();
    EXPECT_EQ(FileBytes(dir.filePath("prog.nc")), saved);
    dialogs.answers.push_back(Answer::Yes);
    form->SaveMillcutPicture1->trigger();
    EXPECT_EQ(dialogs.answers.size(), 1u); // not asked
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HabitsTest, TabLeavesTheBoxesThatTakeNoTyping)
{
    const struct {
        QLineEdit *box;
        QWidget *next;
        QWidget *previous;
    } cases[] = {
        {form->Edit1, form->Edit2, form->ScrollBar1},
        {form->Edit2, form->Edit7, form->Edit1},
        {form->Edit7, form->Edit8, form->Edit2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        const QString before = c.box->text();
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), c.next);
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.previous);
        c.box->setFocus();
        QTest::keyClicks(c.box, "5x");
        EXPECT_EQ(c.box->text(), before);
    }
}

TEST_F(HabitsTest, TransparentPixelsShowTheColourThatIsCut)
{
    const QString path = dir.filePath("alpha.bmp");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TransparentBmp());
    }
    LoadThroughMenu(path);
    ASSERT_EQ(form->Edit1->text(), "2");
    ASSERT_TRUE(dialogs.messages.empty());
    // The engine reads the colour bytes...
    EXPECT_EQ(form->SourcePicture().Pixel(1, 0), 10 + 256 * 20 + 65536 * 30);
    // ...and the picture on screen shows them, opaque.
    const QImage shown = form->Image1->Image();
    EXPECT_EQ(shown.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(HabitsTest, EditProgressShowsAHundredWhole)
{
    LoadSmallPicture();
    form->Invert1->trigger();
    EXPECT_EQ(form->Label8->text(), "100");
    EXPECT_EQ(form->Label8->pos(), QPoint(96, 280));
    EXPECT_LE(form->Label8->fontMetrics().horizontalAdvance("100"), 16);
    EXPECT_LE(form->Label8->width(), 16);
    EXPECT_EQ(form->Edit1->pos(), QPoint(112, 272));
}

TEST_F(HabitsTest, ShortcutsAndMnemonicsReachTheCommands)
{
    const QString picture = SavedBmp(ReliefTestImage(), "relief.bmp");
    dialogs.fileAnswers.push_back(picture);
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->text(), "60");
    TypeInto(form->Edit5, "1");
    TypeInto(form->Edit6, "0.75");
    TypeInto(form->Edit4, ".25");

    form->ScrollBar2->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_GT(engine->NcLineCount, 8);

    dialogs.fileAnswers.push_back(dir.filePath("keys"));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileBytes(dir.filePath("keys.nc")).count('\n'), engine->NcLineCount);

    // Alt+F opens the File menu, Alt+I the Image Edit menu.
    const struct {
        Qt::Key key;
        QMenu *menu;
    } menus[] = {{Qt::Key_F, form->File1}, {Qt::Key_I, form->ImageEdit1}};
    for (const auto &m : menus) {
        SCOPED_TRACE(m.menu->objectName().toStdString());
        QTest::keyClick(form.get(), m.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m.menu->isVisible(); }, 1000));
        m.menu->close();
    }

    // Ctrl+Q closes the window (the program is saved, so nothing is asked).
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(HabitsTest, APictureDroppedOnTheWindowLoadsAsLoadPictureDoes)
{
    const QString path = SavedBmp(ReliefTestImage(42, 17), "dropped.bmp");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(form->Edit1->text(), "42");
    EXPECT_EQ(form->Edit2->text(), "17");
    EXPECT_EQ(form->Edit8->text(), "bmp");
    // The next Load Picture proposes it.
    form->LoadPicture1->trigger();
    EXPECT_EQ(dialogs.shownFileDialogs.back().fileName, path);

    // Text that names no file is not taken.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, {});
    refused.setAccepted(false);
    QApplication::sendEvent(form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(HabitsTest, DialogsStartInTheFolderUsedLastForTheirKindInTheNextRun)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("pictures"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("programs"));
    LoadThroughMenu(SavedBmp(ReliefTestImage(), "pictures/a.bmp"));
    AppendNcLine(*engine, "M30");
    dialogs.fileAnswers.push_back(dir.filePath("programs/p.nc"));
    form->SaveCNC1->trigger();

    // The next run: a new window, whose dialogs propose no name yet.
    form.reset();
    dialogs.shownFileDialogs.clear();
    form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
    form->LoadPicture1->trigger();
    form->SaveCNC1->trigger();
    form->SaveMillcutPicture1->trigger();
    ASSERT_EQ(dialogs.shownFileDialogs.size(), 3u);
    EXPECT_EQ(dialogs.shownFileDialogs[0].folder, dir.filePath("pictures"));
    EXPECT_EQ(dialogs.shownFileDialogs[1].folder, dir.filePath("programs"));
    EXPECT_EQ(dialogs.shownFileDialogs[2].folder, dir.filePath("pictures"));
    // The boxes are not remembered.
    EXPECT_EQ(form->Edit5->text(), "4");
}

TEST_F(HabitsTest, UndoPutsThePictureBackAsItWasBeforeTheLastEdit)
{
    LoadSmallPicture();
    const int before = form->SourcePicture().Pixel(10, 5);
    EXPECT_FALSE(form->Undo1->isEnabled());

    // Off while the edit runs.
    bool enabledDuringEdit = true;
    QTimer::singleShot(0, form.get(), [&] { enabledDuringEdit = form->Undo1->isEnabled(); });
    form->Invert1->trigger();
    EXPECT_FALSE(enabledDuringEdit);
    ASSERT_NE(form->SourcePicture().Pixel(10, 5), before);
    EXPECT_TRUE(form->Undo1->isEnabled());

    // In a number box Ctrl+Z is the box's own undo.
    form->Edit9->setFocus();
    QTest::keyClick(form->Edit9, Qt::Key_End);
    QTest::keyClicks(form->Edit9, "5");
    EXPECT_EQ(form->Edit9->text(), "155");
    QTest::keyClick(form->Edit9, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->Edit9->text(), "15");
    EXPECT_NE(form->SourcePicture().Pixel(10, 5), before);

    // Elsewhere it undoes the edit.
    form->ScrollBar2->setFocus();
    QTest::keyClick(form->ScrollBar2, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->SourcePicture().Pixel(10, 5), before);
    EXPECT_EQ(form->Image1->Image().pixel(10, 5) & 0xFFFFFF,
              static_cast<QRgb>(qRgb(before & 0xFF, (before >> 8) & 0xFF, before >> 16)) &
                  0xFFFFFF);
    EXPECT_FALSE(form->Undo1->isEnabled());

    // Two edits: undo goes back one; loading a picture forgets it.
    form->Invert1->trigger();
    const int inverted = form->SourcePicture().Pixel(10, 5);
    form->Invert1->trigger();
    ASSERT_NE(form->SourcePicture().Pixel(10, 5), inverted);
    form->Undo1->trigger();
    EXPECT_EQ(form->SourcePicture().Pixel(10, 5), inverted);
    form->Invert1->trigger();
    LoadThroughMenu(dir.filePath("relief.bmp"));
    EXPECT_FALSE(form->Undo1->isEnabled());
}

TEST_F(HabitsTest, ListingLinesTooLongForTheListShowWholeInTheirTooltip)
{
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));
    const QString feed = "15.000000000000000000000000000000000000000";
    TypeInto(form->Edit9, feed);
    form->MakeNC1->trigger();
    ASSERT_EQ(form->ListBox1->count(), 8);
    const QSize listSize = form->ListBox1->size();

    const auto tooltipOf = [&](int row) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        const QRect rect = form->ListBox1->visualItemRect(form->ListBox1->item(row));
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        form->ListBox1->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(form->ListBox1->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipOf(3).toStdString(), "M03 F" + feed.toStdString());
    EXPECT_EQ(tooltipOf(0).toStdString(), ""); // fits
    EXPECT_EQ(form->ListBox1->size(), listSize);
}

TEST_F(HabitsTest, ProportionsThatDifferAreShownAndSizeYCanFollowThePicture)
{
    LoadThroughMenu(SavedBmp(ReliefTestImage(420, 276), "wide.bmp"));
    EXPECT_EQ(form->ProportionsNote->pos(), QPoint(560, 512));
    EXPECT_TRUE(form->ProportionsNote->isVisible());
    EXPECT_EQ(form->ProportionsNote->text(),
              "Picture 1.5217 : 1, area 1.6 : 1\nImage Edit, Size Y from Picture fits it");

    form->SizeYFromPicture1->trigger();
    EXPECT_EQ(form->Edit6->text(), "2.6286");
    EXPECT_FALSE(form->ProportionsNote->isVisible());

    // Within 1 % nothing is said; typing a size brings the note back.
    TypeInto(form->Edit6, "2.64");
    EXPECT_FALSE(form->ProportionsNote->isVisible());
    TypeInto(form->Edit6, "2");
    EXPECT_TRUE(form->ProportionsNote->isVisible());
    EXPECT_EQ(form->ProportionsNote->text(),
              "Picture 1.5217 : 1, area 2.0 : 1\nImage Edit, Size Y from Picture fits it");
}

TEST_F(HabitsTest, SizeYFromPictureNeedsAPicture)
{
    form->SizeYFromPicture1->trigger();
    EXPECT_EQ(form->Edit6->text(), "2.5");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Load a picture first: Size Y follows its proportions.");
    EXPECT_FALSE(form->ProportionsNote->isVisible());
}

TEST_F(HabitsTest, ThresholdLevelShowsAsANumber)
{
    EXPECT_EQ(form->ScrollBar2->toolTip(), "Threshold level 150");
    form->ScrollBar2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form->ScrollBar2->toolTip(), "Threshold level 151");
    EXPECT_EQ(form->Image3->toolTip(), "Threshold level 151");
}
