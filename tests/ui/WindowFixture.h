#pragma once
// A shown main window over its own engine state, bitmaps and fake dialogs.

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "picture/JpegBitmap.h"
#include "preview/MillcutBitmap.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/ExactControls.h"
#include "ui/SimulateWindow.h"
#include "ui/Unit1.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test starts as on a machine where the window never ran.
        QSettings(QStringLiteral("Carvemark"), QStringLiteral("carvemark")).clear();
        form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
        form->show();
    }

    // Replaces the box's whole text by typing text, one key at a time, as a user would after
    // selecting everything in it.
    static void TypeInto(QLineEdit *box, const QString &text)
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }

    // Saves image as a BMP file in the test's folder and returns its path.
    QString SavedBmp(const QImage &image, const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    // Loads the file at path through File, Load Picture.
    void LoadThroughMenu(const QString &path)
    {
        dialogs.fileAnswers.push_back(path);
        form->LoadPicture1->trigger();
    }

    // Opens Simulate on the stored program and waits for its run to end; null (and a failure)
    // when no window opens.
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

    QTemporaryDir dir;
    MillcutBitmap millcut;
    JpegBitmap jpegBitmap;
    std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

// A picture with some of everything: a left-to-right ramp, a dark disc and a red stripe.
inline QImage ReliefTestImage(int width = 60, int height = 40)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int ramp = 255 * x / (width - 1);
            const int dx = x - width / 2;
            const int dy = y - height / 2;
            QRgb c = qRgb(ramp, ramp, ramp);
            if (dx * dx + dy * dy < 64)
                c = qRgb(20, 30, 40);
            if (y == 5)
                c = qRgb(255, 0, 0);
            image.setPixel(x, y, c);
        }
    }
    return image;
}

// The label of top whose buddy is box; nullptr for none.
inline QLabel *LabelOf(QWidget *top, const QWidget *box)
{
    for (QLabel *label : top->findChildren<QLabel *>()) {
        if (label->buddy() == box)
            return label;
    }
    return nullptr;
}

// Every box, list and button of the shown window top has an underlined letter of its own: a box
// through the label whose buddy it is, a button in its text. Alt and the letter of a label take
// the focus to its box.
inline void ExpectOwnMnemonics(QWidget *top)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    QList<QKeySequence> keys;
    const auto take = [&](const QString &text, const QObject *owner) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        EXPECT_FALSE(key.isEmpty())
            << owner->objectName().toStdString() << ": " << text.toStdString();
        EXPECT_FALSE(keys.contains(key)) << text.toStdString() << " repeats a letter";
        keys << key;
    };
    QList<QWidget *> boxes;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        const auto *line = qobject_cast<QLineEdit *>(w);
        if ((line && !line->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(w->parent())) ||
            qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)) {
            boxes << w;
        }
    }
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        take(b->text(), b);
    }
    for (QWidget *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QLabel *label = LabelOf(top, box);
        ASSERT_NE(label, nullptr) << "no label";
        take(label->text(), box);
        QTest::keySequence(top, QKeySequence::mnemonic(label->text()));
        EXPECT_TRUE(box->hasFocus()) << label->text().toStdString();
    }
}
