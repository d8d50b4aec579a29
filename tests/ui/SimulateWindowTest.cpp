// Simulate through the real window: the report without a program, the window with its views,
// figures and files, and the main window going on meanwhile.

#include <algorithm>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>

#include "engine/EngineState.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ReliefView.h"
#include "ui/SimulateWindow.h"

class SimulateWindowTest : public WindowTest {
protected:
    // Loads the test picture (60 x 40 pixels on 4 x 2.5 inches: 15 cells per inch, so the grid
    // takes the default's least, 200) and makes the program.
    void MakeProgram()
    {
        LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
        form->MakeNC1->trigger();
        ASSERT_GT(engine->NcLineCount, 8);
    }
};

TEST_F(SimulateWindowTest, ReportsWhenThereIsNoProgram)
{
    form->Simulate1->trigger();
    EXPECT_EQ(form->OpenSimulateWindow(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "There is no program to simulate: make one with Make NC first.");
}

TEST_F(SimulateWindowTest, ShowsTheCarvedSurfaceItsFiguresAndFiles)
{
    MakeProgram();
    // The menu bar holds Simulate right after Make NC.
    const QList<QAction *> bar = form->MainMenu1->actions();
    const qsizetype at = bar.indexOf(form->MakeNC1);
    ASSERT_GE(at, 0);
    EXPECT_EQ(bar.value(at + 1), form->Simulate1);

    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    // No offset: a flat cutter of the job's radius, which the user may change.
    EXPECT_TRUE(w->Cutter->isEnabled());
    EXPECT_EQ(w->Cutter->currentIndex(), 0);
    const ReliefGrid &g = w->Field().grid;
    EXPECT_EQ(g.cellsPerInch, 200);
    EXPECT_EQ(g.columns, 825); // (4 + 0.125) * 200
    EXPECT_EQ(g.rows, 525);    // (2.5 + 0.125) * 200
    const QString figures = w->FiguresText->text();
    EXPECT_TRUE(figures.startsWith("relief cutter: flat, radius 0.0625 in\nrelief cells: 825 x 525 "
                                   "at 200 per inch\ndeepest cut: -0."))
        << figures.toStdString();
    EXPECT_TRUE(figures.contains("gouge largest: "));
    EXPECT_TRUE(figures.contains("rapid cuts: 0"));
    EXPECT_FALSE(figures.contains("edited"));
    EXPECT_LT(w->Figures().deepestCut, -0.15);
    ASSERT_FALSE(w->View->Image().isNull());
    EXPECT_EQ(w->View->Image().size(), QSize(825, 525));

    // The difference view, and the exaggeration re-shades the relief.
    const QImage shaded = w->View->Image();
    w->ViewChoice->setCurrentIndex(1);
    EXPECT_NE(w->View->Image(), shaded);
    w->ViewChoice->setCurrentIndex(0);
    EXPECT_EQ(w->View->Image(), shaded);
    w->Exaggeration->setValue(5);
    EXPECT_NE(w->View->Image(), shaded);

    // The three files.
    const QString relief = dir.filePath("relief.png");
    const QString difference = dir.filePath("difference.png");
    const QString heightmap = dir.filePath("height.png");
    dialogs.fileAnswers = {relief, difference, heightmap};
    w->SaveRelief->click();
    w->SaveDifference->click();
    w->SaveHeightmap->click();
    EXPECT_EQ(QImage(relief).size(), QSize(825, 525));
    EXPECT_EQ(QImage(difference).size(), QSize(825, 525));
    const QImage height(heightmap);
    EXPECT_EQ(height.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(height.text("CellsPerInch"), "200");
    EXPECT_EQ(height.text("Depth"), "0.2");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.questions.empty());

    // A bare name gets ".png"; an existing file is replaced only after a Yes.
    dialogs.fileAnswers = {dir.filePath("bare"), relief, relief};
    dialogs.answers = {Answer::No, Answer::Yes};
    w->SaveDifference->click();
    EXPECT_EQ(QImage(dir.filePath("bare.png")).size(), QSize(825, 525));
    w->SaveHeightmap->click();
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0].text, "relief.png already exists.\nDo you want to replace it?");
    EXPECT_EQ(QImage(relief).format(), QImage::Format_Grayscale16);

    // A ball instead: simulated again.
    w->Cutter->setCurrentIndex(1);
    EXPECT_FALSE(w->Finished());
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->Finished(); }, 20000));
    EXPECT_TRUE(w->FiguresText->text().startsWith("relief cutter: ball"));
    w->close();
}

TEST_F(SimulateWindowTest, SaysWhenThePictureChangedSinceMakeNc)
{
    MakeProgram();
    form->Invert1->trigger();
    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    // Apart from the figures, where it stands out.
    EXPECT_TRUE(w->Note->isVisible());
    EXPECT_EQ(w->Note->text(), "The picture was edited or replaced after Make NC: the figures "
                               "compare the program with the picture as it is now.");
    EXPECT_FALSE(w->FiguresText->text().contains("edited"));
}

TEST_F(SimulateWindowTest, ZoomsReadsCellsExplainsItsColoursAndStaysOneWindow)
{
    MakeProgram();
    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ReliefView *view = w->View;

    // The whole grid fits the view at first.
    const double fitted = std::min(view->width() / 825.0, view->height() / 525.0);
    EXPECT_DOUBLE_EQ(view->Scale(), fitted);
    EXPECT_TRUE(QRectF(view->rect()).contains(view->CellCentre(0, 0)));
    EXPECT_TRUE(QRectF(view->rect()).contains(view->CellCentre(824, 524)));

    // A wheel notch over a cell zooms by a quarter around it; Ctrl+minus zooms back out.
    const QPointF at = view->CellCentre(400, 260);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_DOUBLE_EQ(view->Scale(), fitted * 1.25);
    EXPECT_NEAR(view->CellCentre(400, 260).x(), at.x(), 1e-9);
    EXPECT_NEAR(view->CellCentre(400, 260).y(), at.y(), 1e-9);
    QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(view->Scale(), fitted, 1e-12);

    // The cell under the pointer: its place, the simulated and the asked Z.
    const QPointF over = view->CellCentre(400, 260);
    QMouseEvent move(QEvent::MouseMove, over, view->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const float simulated = w->Field().At(400, 260);
    const float asked = w->Wanted()[size_t(260) * 825 + 400];
    EXPECT_EQ(w->CellText->text(),
              QStringLiteral("X 1.9400  Y 1.2600   simulated Z %1   asked Z %2   difference %3 in")
                  .arg(simulated, 0, 'f', 4)
                  .arg(asked, 0, 'f', 4)
                  .arg(double(simulated) - asked, 0, 'f', 4));

    // The legend; the exaggeration has nothing to do in the difference view.
    EXPECT_TRUE(w->Legend->text().contains("the 0.0625 in the cutter's radius adds"));
    w->ViewChoice->setCurrentIndex(1);
    EXPECT_FALSE(w->Exaggeration->isEnabled());
    EXPECT_TRUE(w->Legend->text().contains(" gouge: cut deeper than the picture asks; "));
    EXPECT_TRUE(w->Legend->text().contains(" lost detail: material left above it. The brighter, "
                                           "the larger, full from 0.0500 in (a quarter of the "
                                           "depth); "));
    w->ViewChoice->setCurrentIndex(0);
    EXPECT_TRUE(w->Exaggeration->isEnabled());
    w->Exaggeration->setValue(3);
    w->ViewChoice->setCurrentIndex(1);

    // Simulate again: the same one window, with the view and exaggeration chosen.
    const QPointer<SimulateWindow> first = w;
    w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(form->findChildren<SimulateWindow *>().size(), 1);
    EXPECT_EQ(w->ViewChoice->currentIndex(), 1);
    EXPECT_EQ(w->Exaggeration->value(), 3);

    // A new program: the window says that it shows the one before.
    form->MakeNC1->trigger();
    EXPECT_EQ(w->windowTitle(), "Simulate (program replaced)");
    EXPECT_EQ(w->Note->text(), "A later Make NC has replaced the program shown here: Simulate "
                               "again to see the new one.");

    // Escape closes it; opened again, it keeps its choices.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Simulate");
    EXPECT_EQ(w->ViewChoice->currentIndex(), 1);
    EXPECT_EQ(w->Exaggeration->value(), 3);
    w->close();
}

TEST_F(SimulateWindowTest, FollowsTheOffsetChoiceOfTheJob)
{
    LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
    form->RadioButton2->click(); // ball mill offset
    form->MakeNC1->trigger();
    form->RadioButton3->click(); // changing it afterwards changes nothing
    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Cutter->currentIndex(), 1);
    EXPECT_FALSE(w->Cutter->isEnabled());
}

// A Make NC that is refused leaves the program and the values it was made with: Simulate carves
// the ball job's program with its ball and its area, and notes that the picture changed since.
TEST_F(SimulateWindowTest, ARefusedMakeNcKeepsTheValuesOfTheProgram)
{
    LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
    form->RadioButton2->click(); // ball mill offset
    form->MakeNC1->trigger();
    const int lines = engine->NcLineCount;
    ASSERT_GT(lines, 8);

    form->RadioButton1->click(); // end mill offset
    TypeInto(form->Edit5, QStringLiteral("2000"));
    TypeInto(form->Edit4, QStringLiteral("0.25"));
    form->Invert1->trigger();
    form->MakeNC1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Size X must lie between -1000 and 1000 inches.");
    EXPECT_EQ(engine->NcLineCount, lines);

    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Cutter->currentIndex(), 1);
    EXPECT_FALSE(w->Cutter->isEnabled());
    EXPECT_EQ(w->Field().grid.columns, 825); // (4 + 0.125) * 200, the old area and cutter
    EXPECT_EQ(w->Note->text(), "The picture was edited or replaced after Make NC: the figures "
                               "compare the program with the picture as it is now.");
    EXPECT_TRUE(w->FiguresText->text().startsWith("relief cutter: ball, radius 0.0625 in\n"))
        << w->FiguresText->text().toStdString();
}

// Alt and an underlined letter reach each of its controls and buttons.
TEST_F(SimulateWindowTest, ItsControlsAndButtonsHaveMnemonics)
{
    MakeProgram();
    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    ExpectOwnMnemonics(w);
    w->close();
}

// Simulate is off while Make NC runs; a Make NC started while a simulation computes leaves it
// alone: it simulates the program it read.
TEST_F(SimulateWindowTest, MakeNcMeanwhile)
{
    MakeProgram();
    bool enabledDuringJob = true;
    QTimer::singleShot(0, form.get(), [&] { enabledDuringJob = form->Simulate1->isEnabled(); });
    form->MakeNC1->trigger();
    EXPECT_FALSE(enabledDuringJob);
    EXPECT_TRUE(form->Simulate1->isEnabled());

    form->Simulate1->trigger();
    SimulateWindow *w = form->OpenSimulateWindow();
    ASSERT_NE(w, nullptr);
    TypeInto(form->Edit5, QStringLiteral("2"));
    form->MakeNC1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->Finished(); }, 20000));
    EXPECT_EQ(w->Field().grid.columns, 825);
    EXPECT_LT(w->Figures().deepestCut, -0.15);
}

// On a program of some 90,000 lines the bar moves while the program is read and carved, never
// going back, and ends full; the main window takes events meanwhile, and a cutter chosen while
// it computes stops the run and starts again.
TEST_F(SimulateWindowTest, ItsProgressBarMovesWhileItComputes)
{
    LoadThroughMenu(SavedBmp(ReliefTestImage(600, 400), QStringLiteral("relief.bmp")));
    TypeInto(form->Edit4, QStringLiteral("0.03"));
    form->MakeNC1->trigger();
    ASSERT_GT(engine->NcLineCount, 90000);

    for (bool changeCutter : {false, true}) {
        SCOPED_TRACE(changeCutter);
        form->Simulate1->trigger();
        SimulateWindow *w = form->OpenSimulateWindow();
        ASSERT_NE(w, nullptr);
        // Simulate has returned to the event loop while the worker reads and carves.
        EXPECT_FALSE(w->Finished());
        EXPECT_EQ(w->Progress->value(), 0);
        std::vector<int> values;
        QObject::connect(w->Progress, &QProgressBar::valueChanged,
                         [&](int value) { values.push_back(value); });
        if (changeCutter) {
            w->Cutter->setCurrentIndex(1);
            values.clear();
        }
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->Finished(); }, 60000));
        // The default density: 8 cells across the radius 0.015 (533.3, rounded up) is finer
        // than the picture's 150 per inch and than 200, and its grid stays within 4,000,000.
        EXPECT_EQ(w->Field().grid.cellsPerInch, 534);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_TRUE(
            std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }));
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back(), 1000);
        EXPECT_TRUE(w->FiguresText->text().startsWith(changeCutter ? "relief cutter: ball"
                                                                   : "relief cutter: flat"));
        w->close();
    }
}
