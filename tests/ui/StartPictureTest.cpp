// `carvemark PICTURE`: the window starts with the picture loaded as Load Picture loads it.

#include <QCoreApplication>
#include <QTest>

#include "tests/ui/WindowFixture.h"
#include "ui/ExceptionBox.h"
#include "ui/StartPicture.h"

// Drives OpenStartPicture against the fixture's window, then reads the form and the messages
// collected in dialogs. The load waits for the event loop, so both tests make the call, let events
// run and only then look. A good picture must match the same file loaded through the menu, and a
// bad path must leave one error.
TEST_F(WindowTest, StartsWithThePictureNamedOnTheCommandLine)
{
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 0));
    const QString bmp = SavedBmp(image, "start.bmp");
    const QString jpg = dir.filePath("start.jpeg");
    ASSERT_TRUE(image.scaled(50, 30).save(jpg, "JPG"));

    // Edit8 takes the last three characters of the path, so start.jpeg gives peg.
    const struct {
        QString path;
        const char *extension;
        const char *width;
        const char *height;
    } cases[] = {{bmp, "bmp", "37", "21"}, {jpg, "peg", "50", "30"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Emptied so that the size left by the previous file cannot fail the check that nothing is
        // loaded yet.
        form->Edit1->clear();
        OpenStartPicture(*form, c.path);
        EXPECT_EQ(form->Edit1->text(), "") << "loaded before the window's events ran";
        QTRY_COMPARE(form->Edit1->text(), QString::fromLatin1(c.width));
        EXPECT_EQ(form->Edit2->text(), c.height);
        EXPECT_EQ(form->Edit8->text(), c.extension);
        EXPECT_EQ(form->SourcePicture().Width(), form->Edit1->text().toInt());
        EXPECT_TRUE(dialogs.messages.empty());
        // The same state as Load Picture leaves.
        const QImage started = form->SourcePicture().Image();
        LoadThroughMenu(c.path);
        EXPECT_EQ(form->SourcePicture().Image(), started);
    }
}

TEST_F(WindowTest, StartPictureThatCannotBeLoadedIsReportedAndTheWindowGoesOn)
{
    const QString missing = dir.filePath("missing.bmp");
    OpenStartPicture(*form, missing);
    QTRY_COMPARE(dialogs.messages.size(), size_t(1));
    EXPECT_EQ(dialogs.messages[0].caption, kApplicationTitle);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains(missing));
    EXPECT_TRUE(form->SourcePicture().IsEmpty());
    EXPECT_TRUE(form->isVisible());

    // No name, nothing loaded and nothing said.
    dialogs.messages.clear();
    OpenStartPicture(*form, QString());
    // One pass of the event loop gives a queued load the chance to show itself.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(form->SourcePicture().IsEmpty());
}
