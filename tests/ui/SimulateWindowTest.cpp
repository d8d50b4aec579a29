// Simulate through the real window: the report without a program, the window with its views,
// figures and files, and the main window going on meanwhile.

#include <QAction>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "engine/EngineState.h"
#include "tests/ui/WindowFixture.h"
#include "ui/SimulateWindow.h"

class SimulateWindowTest : public WindowTest {
protected:
    // Loads the test picture (60 x 40 pixels on 4 x 2.5 inches: 15 cells per inch) and makes
    // the program.
    void MakeProgram()
    {
        LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
        form->MakeNC1->trigger();
        ASSERT_GT(engine->NcLineCount, 8);
    }

    SimulateWindow *SimulateAndWait()
    {
        form->Simulate1->trigger();
        SimulateWindow *w = form->OpenSimulateWindow();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitFor([w] { return w->Finished(); }, 20000));
        }
        return w;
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
    EXPECT_EQ(g.cellsPerInch, 15);
    EXPECT_EQ(g.columns, 62); // (4 + 0.125) * 15
    EXPECT_EQ(g.rows, 39);    // (2.5 + 0.125) * 15
    const QString figures = w->FiguresText->text();
    EXPECT_TRUE(figures.startsWith("relief cutter: flat, radius 0.0625 in\nrelief cells: 62 x 39 at "
                                   "15 per inch\ndeepest cut: -0."))
        << figures.toStdString();
    EXPECT_TRUE(figures.contains("gouge largest: "));
    EXPECT_TRUE(figures.contains("rapid cuts: 0"));
    EXPECT_FALSE(figures.contains("edited"));
    EXPECT_LT(w->Figures().deepestCut, -0.15);
    ASSERT_FALSE(w->View->pixmap().isNull());
    EXPECT_EQ(w->View->pixmap().size(), QSize(62, 39));

    // The difference view, and the exaggeration re-shades the relief.
    const QImage shaded = w->View->pixmap().toImage();
    w->ViewChoice->setCurrentIndex(1);
    EXPECT_NE(w->View->pixmap().toImage(), shaded);
    w->ViewChoice->setCurrentIndex(0);
    EXPECT_EQ(w->View->pixmap().toImage(), shaded);
    w->Exaggeration->setValue(5);
    EXPECT_NE(w->View->pixmap().toImage(), shaded);

    // The three files.
    const QString relief = dir.filePath("relief.png");
    const QString difference = dir.filePath("difference.png");
    const QString heightmap = dir.filePath("height.png");
    dialogs.fileAnswers = {relief, difference, heightmap};
    w->SaveRelief->click();
    w->SaveDifference->click();
    w->SaveHeightmap->click();
    EXPECT_EQ(QImage(relief).size(), QSize(62, 39));
    EXPECT_EQ(QImage(difference).size(), QSize(62, 39));
    const QImage height(heightmap);
    EXPECT_EQ(height.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(height.text("CellsPerInch"), "15");
    EXPECT_EQ(height.text("Depth"), "0.2");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.questions.empty());

    // A bare name gets ".png"; an existing file is replaced only after a Yes.
    dialogs.fileAnswers = {dir.filePath("bare"), relief, relief};
    dialogs.answers = {Answer::No, Answer::Yes};
    w->SaveDifference->click();
    EXPECT_EQ(QImage(dir.filePath("bare.png")).size(), QSize(62, 39));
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
    EXPECT_TRUE(w->FiguresText->text().contains(
        "The picture was edited or replaced after Make NC: the figures compare the program with "
        "the picture as it is now."));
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
    EXPECT_EQ(w->Field().grid.columns, 62); // (4 + 0.125) * 15, the old area and cutter
    const QString figures = w->FiguresText->text();
    EXPECT_TRUE(figures.startsWith(
        "The picture was edited or replaced after Make NC: the figures compare the program with "
        "the picture as it is now.\nrelief cutter: ball, radius 0.0625 in\n"))
        << figures.toStdString();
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
    EXPECT_EQ(w->Field().grid.columns, 62);
    EXPECT_LT(w->Figures().deepestCut, -0.15);
}
