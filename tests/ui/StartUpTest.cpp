// The window as it starts: its controls, their places and texts, the menu, and the state that
// FormCreate and FormActivate leave.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include "tests/ui/WindowFixture.h"
#include "ui/ImageBox.h"

// Checks the freshly started window by reading its widgets through form and the settings they feed
// through engine. Most tests walk a table of expected values, with SCOPED_TRACE naming the row
// that failed. The later ones change something first: they move sliders and activate again, resize
// the window, or type into it. Where layout or focus has to settle, events are run before the
// result is read.
TEST_F(WindowTest, ControlsStandAtTheirPlaces)
{
    const struct {
        const char *name;
        int left, top, width, height; // width -1: sized to its text
    } cases[] = {
        {"Bevel1", 24, 8, 297, 257},        {"Image1", 32, 16, 281, 241},
        {"Label7", 32, 280, -1, -1},        {"Label8", 96, 280, -1, -1},
        {"Edit1", 112, 272, 73, 21},        {"Label4", 200, 280, -1, -1},
        {"Edit2", 224, 272, 65, 21},        {"Label9", 24, 304, -1, -1},
        {"ScrollBar2", 24, 320, 137, 17},   {"Bevel3", 168, 304, 41, 33},
        {"Image3", 176, 312, 25, 17},       {"RadioButton1", 216, 296, -1, -1},
        {"RadioButton2", 216, 320, -1, -1}, {"RadioButton3", 216, 344, -1, -1},
        {"CheckBox1", 216, 368, -1, -1},    {"CheckBox2", 216, 392, -1, -1},
        {"CheckBox3", 216, 416, -1, -1},    {"CheckBox4", 216, 440, -1, -1},
        {"Label13", 24, 352, -1, -1},       {"ScrollBar5", 25, 368, 16, 97},
        {"Image4", 48, 344, 160, 120},      {"ScrollBar3", 56, 472, 129, 17},
        {"Label12", 200, 472, -1, -1},      {"Bevel2", 328, 8, 425, 337},
        {"Image2", 336, 16, 409, 321},      {"ScrollBar4", 345, 216, 16, 89},
        {"Edit8", 344, 312, 49, 21},        {"ListBox1", 312, 352, 217, 121},
        {"ScrollBar1", 537, 352, 16, 121},  {"Label14", 360, 480, -1, -1},
        {"Edit7", 424, 480, 65, 21},        {"Label2", 560, 352, -1, -1},
        {"Edit5", 568, 376, 73, 21},        {"Label6", 648, 384, -1, -1},
        {"Edit6", 664, 376, 65, 21},        {"Label5", 736, 384, -1, -1},
        {"Label1", 568, 408, -1, -1},       {"Edit3", 656, 408, 73, 21},
        {"Label3", 568, 432, -1, -1},       {"Edit4", 656, 432, 73, 21},
        {"Label10", 568, 456, -1, -1},      {"Edit9", 656, 456, 65, 21},
        {"Label11", 568, 480, -1, -1},      {"Edit10", 656, 480, 65, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Found by object name, so renaming a widget breaks its row even if it has not moved. The
        // ASSERT below stops the test before a missing widget is dereferenced.
        auto *w = form->findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        // pos() is relative to the parent, so the coordinates in the table mean something only
        // while the control sits directly in ClientArea.
        EXPECT_EQ(w->parentWidget(), form->ClientArea);
        EXPECT_EQ(w->pos(), QPoint(c.left, c.top));
        // A text-sized control depends on the font, so for a row such as Label7 (32, 280, -1, -1)
        // only the position is compared.
        if (c.width >= 0) {
            EXPECT_EQ(w->size(), QSize(c.width, c.height));
        }
    }
}

TEST_F(WindowTest, StartsWithTheDesignTexts)
{
    const struct {
        QWidget *widget;
        const char *text;
    } cases[] = {
        {form->Label7, "Picture Size"},
        {form->Label8, "0"},
        {form->Label4, "X                               Y"},
        {form->Label9, "Threshold Level"},
        {form->Label13, "3"},
        {form->Label12, "3"},
        {form->Label14, "# of Lines"},
        {form->Label2, "Size of machined area (not inc. cutter diam.) "},
        {form->Label6, "X"},
        {form->Label5, "Y"},
        {form->Label1, "Depth"},
        {form->Label3, "Cutter Diameter"},
        {form->Label10, "Feed(IPM)"},
        {form->Label11, "Speed(RPM)"},
        {form->Edit1, ""},
        {form->Edit2, ""},
        {form->Edit7, ""},
        {form->Edit8, "Tilt=30"},
        {form->Edit5, "4"},
        {form->Edit6, "2.5"},
        {form->Edit3, "0.2"},
        {form->Edit4, "0.125"},
        {form->Edit9, "15"},
        {form->Edit10, "1800"},
        {form->RadioButton1, "End Mill Offset"},
        {form->RadioButton2, "Ball Mill Offset"},
        {form->RadioButton3, "No Offset"},
        {form->CheckBox1, "Mill Horiz.?"},
        {form->CheckBox2, "Mill Vert?"},
        {form->CheckBox3, "N-codes??"},
        {form->CheckBox4, "G01 repeat??"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        QString text;
        // QWidget has no text of its own, so the cast picks the class that does. Radio buttons and
        // check boxes both go through QAbstractButton. A widget of another kind would leave the
        // text empty and fail against its row.
        if (auto *label = qobject_cast<QLabel *>(c.widget))
            text = label->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(c.widget))
            text = edit->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(c.widget))
            text = button->text();
        // Converted to std::string so that the characters are compared and a failure prints
        // readable text.
        EXPECT_EQ(text.toStdString(), c.text);
    }
    EXPECT_EQ(form->windowTitle(), "Carvemark");
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_TRUE(form->CheckBox2->isChecked());
    EXPECT_FALSE(form->CheckBox3->isChecked());
    EXPECT_FALSE(form->CheckBox4->isChecked());
    EXPECT_TRUE(form->RadioButton3->isChecked());
    // These four show results and take no typing: the picture size, the line count, and the box
    // that shares the tilt and the file extension.
    for (QLineEdit *e : {form->Edit1, form->Edit2, form->Edit7, form->Edit8})
        EXPECT_TRUE(e->isReadOnly());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(229, 229, 229));
}

TEST_F(WindowTest, SlidersStartAtTheirDesignPositions)
{
    // The values are those after creation and activation, so a slider that start-up code moves is
    // listed with its final value, as ScrollBar4 is with 30.
    const struct {
        QScrollBar *bar;
        Qt::Orientation orientation;
        int min, max, value;
    } cases[] = {
        {form->ScrollBar1, Qt::Vertical, 0, 100, 0},
        {form->ScrollBar2, Qt::Horizontal, 0, 255, 150},
        {form->ScrollBar3, Qt::Horizontal, 3, 12, 3},
        {form->ScrollBar4, Qt::Vertical, 0, 90, 30}, // 50 on the design, 30 once created
        {form->ScrollBar5, Qt::Vertical, 2, 12, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bar->objectName().toStdString());
        EXPECT_EQ(c.bar->orientation(), c.orientation);
        EXPECT_EQ(c.bar->minimum(), c.min);
        EXPECT_EQ(c.bar->maximum(), c.max);
        EXPECT_EQ(c.bar->value(), c.value);
        EXPECT_EQ(c.bar->singleStep(), 1);
        // Qt's default page step is 10. With 1, a click in the groove moves the slider by a single
        // unit, which matters on a range as short as 3 to 12.
        EXPECT_EQ(c.bar->pageStep(), 1);
    }
}

TEST_F(WindowTest, CreationAndActivationSetUpTheEngineAndTheSwatch)
{
    // The engine has to agree with the controls at start: both divisors with ScrollBar3 and
    // ScrollBar5 at 3, the tilt with ScrollBar4 at 30, offset mode 0 with No Offset checked, and
    // the two flags with their unchecked boxes.
    EXPECT_EQ(engine->AlongDivisor, 3);
    EXPECT_EQ(engine->AcrossDivisor, 3);
    EXPECT_EQ(engine->TiltDegrees, 30.0f);
    EXPECT_EQ(engine->OffsetMode, 0);
    EXPECT_EQ(engine->UseNCodes, 0);
    EXPECT_EQ(engine->RepeatG01, 0);
    EXPECT_EQ(form->ThresholdLevel(), 150);

    // The swatch is painted once the window has appeared.
    const QImage swatch = form->Image3->Image();
    // Fatal on a wrong size, because the pixel reads below need coordinates inside the image.
    ASSERT_EQ(swatch.size(), QSize(25, 17));
    // Two opposite corners and the centre stand for the whole swatch. Its grey is the threshold in
    // all three channels: 150 is 0x96, hence 0x969696. The mask drops the alpha byte.
    for (const QPoint p : {QPoint(0, 0), QPoint(12, 8), QPoint(24, 16)})
        EXPECT_EQ(swatch.pixel(p) & 0xFFFFFF, 0x969696u);

    // The preview starts white, the picture empty.
    const QImage preview = form->Image2->Image();
    // The preview image is larger than the 409 by 321 box that shows it, so (800, 600) is the
    // middle of the image and not a point on the control.
    ASSERT_EQ(preview.size(), QSize(1600, 1200));
    EXPECT_EQ(preview.pixel(800, 600) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(form->Image1->Image().isNull());
}

TEST_F(WindowTest, ActivationPutsTheTiltBackTo30)
{
    // Both sliders leave their starting values, 30 and 150, so that a value put back can be told
    // from one left alone.
    form->ScrollBar4->setValue(70);
    form->ScrollBar2->setValue(20);
    ASSERT_EQ(form->Edit8->text(), "Tilt=70");

    // Called directly, so the test does not depend on the window system delivering an activation.
    form->FormActivate();

    EXPECT_EQ(form->ScrollBar4->value(), 30);
    EXPECT_EQ(form->Edit8->text(), "Tilt=30");
    EXPECT_EQ(engine->TiltDegrees, 30.0f);
    // The threshold follows its slider, which activation leaves alone.
    EXPECT_EQ(form->ScrollBar2->value(), 20);
    EXPECT_EQ(form->ThresholdLevel(), 20);
    // The swatch follows the kept threshold: 20 is 0x14, so each channel reads 0x14.
    EXPECT_EQ(form->Image3->Image().pixel(3, 3) & 0xFFFFFF, 0x141414u);
}

TEST_F(WindowTest, MenuHoldsItsCommandsInOrder)
{
    // The comparison is exact, so the padding spaces in the captions count as well as the
    // ampersands and the order.
    QStringList bar;
    for (QAction *a : form->MainMenu1->actions())
        bar << a->text();
    // An ampersand marks the letter that opens the item with Alt; it is not shown.
    EXPECT_EQ(bar, QStringList({"&File    ", "&Image Edit      ", "&Make NC      ", "&Simulate",
                                "S&top", "&Clear NC", "  &About", "&Roughing"}));
    // The last three are commands on the bar itself.
    for (QAction *a : {form->MakeNC1, form->ClearNC1, form->About1}) {
        // Without a menu of its own, the entry acts as a command when it is clicked.
        EXPECT_EQ(a->menu(), nullptr);
        EXPECT_TRUE(form->MainMenu1->actions().contains(a));
    }

    // Joins each action's object name and caption, so that one list comparison pins names,
    // captions and order together. A separator has neither and comes out as a bare "=", which
    // fixes its place too.
    const auto texts = [](QMenu *menu) {
        QStringList list;
        for (QAction *a : menu->actions())
            list << a->objectName() + "=" + a->text();
        return list;
    };
    EXPECT_EQ(
        texts(form->File1),
        QStringList({"LoadPicture1=&Load Picture", "SavePicture1=Save &Picture",
                     "SaveCNC1=&Save CNC", "SaveCNCforGRBL1=Save CNC for &GRBL...",
                     "Machine1=Mac&hine...", "Units1Item=&Units", "ProgramForm1=Program &Form...",
                     "SaveMillcutPicture1=Save &Millcut Picture",
                     "PrintMillcutPicture1=P&rint Millcut Picture", "=", "Quit1=&Quit"}));
    // Units: one of the two checked, inches at first.
    EXPECT_EQ(texts(form->Units1), QStringList({"Inch1=&Inch", "Millimetre1=&Millimetre"}));
    EXPECT_TRUE(form->Inch1->isChecked());
    EXPECT_FALSE(form->Millimetre1->isChecked());
    // The group is tested for null before it is asked whether it is exclusive. Exclusive and
    // shared by both items, it makes checking one unit uncheck the other.
    EXPECT_TRUE(form->Inch1->actionGroup() && form->Inch1->actionGroup()->isExclusive());
    EXPECT_EQ(form->Inch1->actionGroup(), form->Millimetre1->actionGroup());
    EXPECT_EQ(
        texts(form->ImageEdit1),
        QStringList({"ConverttoGrayscale1=Convert to &Grayscale", "Invert1=&Invert",
                     "ThresholdBW1=&Threshold B/W", "Thresholdwhiter1=Threshold &Up",
                     "ThresholdDown1=Threshold &Down", "=", "Levels1=&Levels...",
                     "Smooth1=Smoot&h...", "Mirror1=&Mirror", "Flip1=&Flip",
                     "RotateRight1=Rotate 90\u00b0 &Right", "RotateLeft1=Rotate 90\u00b0 L&eft",
                     "Rotate1801=Rotate 1&80\u00b0", "Border1=&Border...", "=",
                     "Undo1=U&ndo Last Edit", "SizeYFromPicture1=Size &Y from Picture"}));
    // Reached by position, so this relies on Roughing being the last entry on the bar.
    EXPECT_EQ(texts(form->MainMenu1->actions().back()->menu()),
              QStringList({"Roughing1=Roughin&g...", "MakeRoughingNC1=Make Roughing NC",
                           "SaveRoughingCNC1=Save Roughing CNC...",
                           "SaveRoughingCNCforGRBL1=Save Roughing CNC for GRBL..."}));
}

TEST_F(WindowTest, TabKeyVisitsTheControlsInOrder)
{
    // The order in which a job is set up, then the sliders, the listing and the boxes that
    // only show.
    const QWidget *order[] = {
        form->Edit5,
        form->Edit6,
        form->Edit3,
        form->Edit4,
        form->Edit9,
        form->Edit10,
        form->RadioButton1,
        form->RadioButton2,
        form->RadioButton3,
        form->CheckBox1,
        form->CheckBox2,
        form->CheckBox3,
        form->CheckBox4,
        form->Exact().exactBox,
        form->Exact().toleranceEdit,
        form->ScrollBar2,
        form->ScrollBar5,
        form->ScrollBar3,
        form->ScrollBar4,
        form->ListBox1,
        form->ScrollBar1,
        form->Edit1,
        form->Edit2,
        form->Edit7,
        form->Edit8,
    };
    // Each control is compared with the one listed before it, so one misplaced control does not
    // shift the checks of all the rest.
    for (size_t i = 1; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]->objectName().toStdString());
        // Reads the focus chain instead of pressing Tab, so no widget needs to hold the focus. The
        // chain also holds labels and other widgets that Tab skips, which the loop steps over.
        const QWidget *next = order[i - 1]->nextInFocusChain();
        // Tab passes over what takes the focus only by a click.
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << next->objectName().toStdString();
    }
}

TEST_F(WindowTest, AWindowTooSmallForTheControlsScrolls)
{
    auto *scroll = form->findChild<QScrollArea *>("ControlsScrollArea");
    ASSERT_NE(scroll, nullptr);
    // The speed box's lower edge and the band below the controls.
    EXPECT_GE(form->ClientArea->minimumHeight(), 560);
    // Bevel2 reaches furthest right, to 328 + 425 = 753, so 770 leaves a margin beyond it.
    EXPECT_GE(form->ClientArea->minimumWidth(), 770);

    // Smaller than the minimum of 560 by 770 in both directions, so both scroll bars are needed.
    // Events must run before the new layout can be read.
    form->resize(500, 300);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // Scrolled to the end, the speed box shows whole.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Mapped into the viewport, the box's position includes the scrolling, so the check covers its
    // whole rectangle as the user sees it.
    const QRect speed(form->Edit10->mapTo(scroll->viewport(), QPoint(0, 0)), form->Edit10->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(speed));

    form->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // Measured within ClientArea, so neither the scrolling nor the larger window may have moved
    // the box.
    EXPECT_EQ(form->Edit10->pos(), QPoint(656, 480));
}

TEST_F(WindowTest, TypingStartsInSizeX)
{
    form->activateWindow();
    // focusWidget() is null until the window is active, and the key events below are sent to
    // whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->Edit5);
    // Selects the 4 that the box starts with, so the typed number replaces it instead of joining
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "6,5");
    // The typed comma arrives as a decimal point, so 6,5 is held as 6.5.
    EXPECT_EQ(form->Edit5->text(), "6.5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit6);
}
