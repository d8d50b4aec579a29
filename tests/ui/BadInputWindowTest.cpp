// Broken and hostile input through the window: each case shows one clear message, nothing hangs,
// the picture and the program stay as they were, and no file is destroyed or half written.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>

#include "engine/EngineState.h"
#include "tests/support/BadFiles.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

class BadInputWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        folder = fs::path(dir.path().toStdString());
        std::ofstream(folder / "old.nc") << "older program";
        std::ofstream(folder / "old.bmp") << "older picture";
        LoadThroughMenu(SavedBmp(SmallImage(), "good.bmp"));
        ASSERT_EQ(form->Edit1->text(), "20");
        // A small job, so that every Make NC below is quick.
        TypeInto(form->Edit5, "0.5");
        TypeInto(form->Edit6, "0.3");
        form->MakeNC1->trigger();
        program = ProgramLines(*engine);
        ASSERT_GT(program.size(), 8u);
        dialogs.messages.clear();
    }

    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }
    std::string P(const std::string &name) const { return (folder / name).string(); }

    // The one message shown since the last call, as "caption|text".
    std::string OneMessage(MessageIcon icon)
    {
        EXPECT_EQ(dialogs.messages.size(), 1u);
        if (dialogs.messages.size() != 1)
            return "(" + std::to_string(dialogs.messages.size()) + " messages)";
        const ShownMessage m = dialogs.messages[0];
        dialogs.messages.clear();
        EXPECT_EQ(m.icon, icon);
        return m.caption.toStdString() + "|" + m.text.toStdString();
    }

    fs::path folder;
    std::vector<std::string> program;
};

} // namespace

TEST_F(BadInputWindowTest, PicturesThatCannotBeLoaded)
{
    const std::string bmp = ImageBytes(SmallImage(), "BMP");
    const std::string jpeg = ImageBytes(SmallImage(), "JPG");
    const std::string open = "Cannot open the picture ";
    const std::string asBmp = "Cannot load the BMP picture ";
    const std::string asJpeg = "Cannot load the JPEG picture ";
    const std::string tooLarge = " pixels, larger than the 100 megapixels Carvemark can hold.";
    const struct {
        const char *kind;
        std::function<std::string()> make; // makes the file, returns its path
        std::string failed;                // the message up to the quoted path
        std::string reason;                // the message after it and ": "
    } cases[] = {
        {"empty BMP", [&] { return Write("empty.bmp", ""); }, asBmp, "it is not a BMP file."},
        {"truncated JPEG", [&] { return Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2)); },
         asJpeg, "Premature end of JPEG file."},
        {"PNG named .bmp", [&] { return Write("png.bmp", ImageBytes(SmallImage(), "PNG")); }, asBmp,
         "it is not a BMP file."},
        {"BMP claiming 10 gigapixels",
         [&] { return Write("huge.bmp", BmpHeaderClaiming(100000, 100000)); }, asBmp,
         "it is 100000 x 100000" + tooLarge},
        {"JPEG claiming 4 gigapixels",
         [&] { return Write("huge.jpg", JpegClaiming(65500, 65500)); }, asJpeg,
         "it is 65500 x 65500" + tooLarge},
        {"folder",
         [&] {
             fs::create_directory(folder / "folder.bmp");
             return P("folder.bmp");
         },
         open, "file to open is a directory."},
        {"pipe",
         [&] {
             mkfifo(P("pipe.jpg").c_str(), 0600);
             return P("pipe.jpg");
         },
         open, "it is not a file but a pipe or a device."},
        {"unreadable file",
         [&] {
             const std::string path = Write("locked.bmp", bmp);
             fs::permissions(path, fs::perms::none);
             return path;
         },
         open, "Permission denied."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        if (geteuid() == 0 && std::string(c.kind) == "unreadable file") {
            continue; // root reads whatever the permission bits say
        }
        const std::string path = c.make();
        LoadThroughMenu(QString::fromStdString(path));
        EXPECT_EQ(OneMessage(MessageIcon::Error),
                  "gravix6|" + c.failed + "\"" + path + "\": " + c.reason);
        // The picture, its size boxes and the program are as they were.
        EXPECT_EQ(form->Edit1->text(), "20");
        EXPECT_EQ(form->Edit2->text(), "12");
        EXPECT_EQ(form->SourcePicture().Width(), 20);
        EXPECT_EQ(form->Edit8->text().toStdString(), path.substr(path.size() - 3));
        EXPECT_FALSE(form->Busy());
    }
    EXPECT_EQ(ProgramLines(*engine), program);
}

TEST_F(BadInputWindowTest, SavesThatCannotBeWritten)
{
    fs::create_directory(folder / "folder.out");
    const fs::path readOnly = ReadOnlyFolder(folder / "locked");
    const struct {
        const char *kind;
        fs::path target;
        std::string reason;
    } targets[] = {
        {"missing folder", folder / "no such folder" / "out.x", "No such file or directory."},
        {"a folder", folder / "folder.out", ""},
        {"read-only folder", readOnly.empty() ? fs::path() : readOnly / "out.x",
         "Permission denied."},
    };
    const auto atomic = [](const std::string &path, const std::string &reason) {
        return reason.empty() ? "Cannot write " + path + ": it is a folder."
                              : "Cannot create " + path + ": " + reason;
    };
    const struct {
        const char *command;
        QAction *action;
        std::function<std::string(const std::string &, const std::string &)> message;
    } commands[] = {
        {"Save CNC", form->SaveCNC1, atomic},
        {"Save Millcut Picture", form->SaveMillcutPicture1, atomic},
        {"Save Picture", form->SavePicture1,
         [](const std::string &path, const std::string &reason) {
             return "Cannot save the picture \"" + path + "\": " +
                    (reason.empty() ? std::string("Filename refers to a directory.") : reason);
         }},
    };
    for (const auto &command : commands) {
        for (const auto &t : targets) {
            SCOPED_TRACE(std::string(command.command) + ", " + t.kind);
            if (t.target.empty())
                continue; // no folder on this machine refuses root
            const auto before = Contents(folder);
            dialogs.fileAnswers.push_back(QString::fromStdString(t.target.string()));
            command.action->trigger();
            EXPECT_EQ(OneMessage(MessageIcon::Error),
                      "gravix6|" + command.message(t.target.string(), t.reason));
            EXPECT_EQ(Contents(folder), before);
        }
    }

    // A full disk: the older file stays whole and no temporary file is left.
    const struct {
        const char *command;
        QAction *action;
        std::string message;
    } full[] = {
        {"Save CNC", form->SaveCNC1, "Cannot write " + P("old.nc") + ": File too large."},
        {"Save Millcut Picture", form->SaveMillcutPicture1,
         "Cannot write " + P("old.nc") + ": File too large."},
        {"Save Picture", form->SavePicture1,
         "Cannot save the picture \"" + P("old.nc") + "\": File too large."},
    };
    for (const auto &c : full) {
        SCOPED_TRACE(std::string(c.command) + ", full disk");
        const auto before = Contents(folder);
        dialogs.fileAnswers.push_back(QString::fromStdString(P("old.nc")));
        dialogs.answers.push_back(Answer::Yes); // replace it
        // The program, the millcut picture and the 20 x 12 picture are larger than 512 bytes.
        WithFileSizeLimit(512, [&] { c.action->trigger(); });
        EXPECT_EQ(OneMessage(MessageIcon::Error), "gravix6|" + c.message);
        EXPECT_EQ(Contents(folder), before);
    }
    EXPECT_EQ(ProgramLines(*engine), program);
}

// Texts the boxes keep (they convert) but a job may not be able to use: Make NC refuses them with
// a message and keeps the last program, or makes a program from them.
TEST_F(BadInputWindowTest, TextsTheBoxesAcceptButAJobCannotUse)
{
    const std::string thinX = "Size X must be at least 0.001 while Size Y is larger than 0.001: "
                              "the horizontal passes would never end.";
    const std::string thinY = "Size Y must be at least 0.001 while Size X is larger than 0.001: "
                              "the vertical passes would never end.";
    const std::string fine = "Cutter Diameter is too small for an area this size: the "
                             "horizontal steps are below the precision of the coordinates.";
    const std::string noCutter = "Cutter Diameter must be greater than 0.";
    QLineEdit *const x = form->Edit5;
    QLineEdit *const y = form->Edit6;
    QLineEdit *const depth = form->Edit3;
    QLineEdit *const cutter = form->Edit4;
    const struct {
        QLineEdit *box;
        const char *text;
        std::string message; // empty: a program is made
    } cases[] = {
        {x, "0", thinX},
        {x, "-1", thinX},
        {x, "1e30", fine},
        {x, "1e-30", thinX},
        {x, ".", thinX},
        {x, "1e", ""},
        {y, "0", thinY},
        {y, "-1", thinY},
        {y, "1e30", fine},
        {y, "1e-30", thinY},
        {y, ".", thinY},
        {y, "1e", ""},
        {depth, "0", ""},
        {depth, "-1", ""},
        {depth, "1e30", "Depth must lie between -1000 and 1000 inches."},
        {depth, "1e-30", ""},
        {depth, ".", ""},
        {depth, "1e", ""},
        {cutter, "0", noCutter},
        {cutter, "-1", noCutter},
        {cutter, "1e30", "Cutter Diameter must be at most 1000 inches."},
        {cutter, "1e-30", fine},
        {cutter, ".", noCutter},
        {cutter, "1e", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.text);
        const QString kept = c.box->text();
        // Pasted whole: typed, "-1" would pass through a lone "-", which the guard replaces.
        c.box->setText(QString::fromLatin1(c.text));
        ASSERT_EQ(c.box->text(), QString::fromLatin1(c.text)); // the guard keeps it
        form->MakeNC1->trigger();
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            const std::vector<std::string> made = ProgramLines(*engine);
            ASSERT_GE(made.size(), 8u);
            EXPECT_EQ(made.back(), " %");
            EXPECT_EQ(form->Edit7->text().toStdString(), std::to_string(made.size()));
        } else {
            EXPECT_EQ(OneMessage(MessageIcon::Warning), "gravix6|" + c.message);
            EXPECT_EQ(ProgramLines(*engine), program);
        }
        EXPECT_TRUE(form->MakeNC1->isEnabled());
        c.box->setText(kept);
        form->MakeNC1->trigger();
        ASSERT_EQ(ProgramLines(*engine), program);
    }
}
