// Broken and hostile input through the window: each case shows one clear message, nothing hangs,
// the picture and the program stay as they were, and no file is destroyed or half written.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QLineEdit>

#include "engine/EngineState.h"
#include "tests/support/BadInputCases.h"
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
    for (const BadPictureCase &c : BadPictureCases()) {
        SCOPED_TRACE(c.kind);
        if (c.onlyForUsers && geteuid() == 0)
            continue;
        const std::string path = c.make(folder);
        LoadThroughMenu(QString::fromStdString(path));
        EXPECT_EQ(OneMessage(MessageIcon::Error),
                  "gravix6|" + c.failed + "\"" + path + "\": " + c.reason);
        // The picture, its size boxes and the program are as they were.
        EXPECT_EQ(form->Edit1->text(), "20");
        EXPECT_EQ(form->Edit2->text(), "12");
        EXPECT_EQ(form->SourcePicture().Width(), 20);
        const std::string shown = path.size() < 3 ? path : path.substr(path.size() - 3);
        EXPECT_EQ(form->Edit8->text().toStdString(), shown);
        EXPECT_FALSE(form->Busy());
    }
    EXPECT_EQ(ProgramLines(*engine), program);
}

TEST_F(BadInputWindowTest, SavesThatCannotBeWritten)
{
    const std::vector<UnwritableTarget> targets = UnwritableTargets(folder);
    const struct {
        const char *command;
        QAction *action;
    } commands[] = {
        {"Save CNC", form->SaveCNC1},
        {"Save Millcut Picture", form->SaveMillcutPicture1},
        {"Save Picture", form->SavePicture1},
    };
    for (const auto &command : commands) {
        for (const auto &t : targets) {
            SCOPED_TRACE(std::string(command.command) + ", " + t.kind);
            if (t.target.empty())
                continue;
            const auto before = Contents(folder);
            dialogs.fileAnswers.push_back(QString::fromStdString(t.target.string()));
            command.action->trigger();
            EXPECT_EQ(OneMessage(MessageIcon::Error),
                      "gravix6|" + SaveFailure(t.target.string(), t.reason));
            EXPECT_EQ(Contents(folder), before);
        }
    }

    // A full disk: the older file stays whole and no temporary file is left. The program, the
    // millcut picture and the 20 x 12 picture are all larger than 512 bytes.
    for (const auto &command : commands) {
        SCOPED_TRACE(std::string(command.command) + ", full disk");
        const auto before = Contents(folder);
        dialogs.fileAnswers.push_back(QString::fromStdString(P("old.nc")));
        dialogs.answers.push_back(Answer::Yes); // replace it
        WithFileSizeLimit(512, [&] { command.action->trigger(); });
        EXPECT_EQ(OneMessage(MessageIcon::Error), "gravix6|" + FullDiskFailure(P("old.nc")));
        EXPECT_EQ(Contents(folder), before);
    }
    EXPECT_EQ(ProgramLines(*engine), program);
}

// Texts the boxes keep (they convert) but a job may not be able to use: Make NC refuses them with
// a message and keeps the last program, or makes a program from them.
TEST_F(BadInputWindowTest, TextsTheBoxesAcceptButAJobCannotUse)
{
    const std::map<JobBox, QLineEdit *> boxes = {{JobBox::SizeX, form->Edit5},
                                                 {JobBox::SizeY, form->Edit6},
                                                 {JobBox::CutDepth, form->Edit3},
                                                 {JobBox::CutterDiameter, form->Edit4}};
    for (const JobTextCase &c : JobTextCases()) {
        QLineEdit *const box = boxes.at(c.box);
        SCOPED_TRACE(box->objectName().toStdString() + " " + c.text);
        const QString kept = box->text();
        // Pasted whole: typed, "-1" would pass through a lone "-", which the guard replaces.
        box->setText(QString::fromLatin1(c.text));
        ASSERT_EQ(box->text(), QString::fromLatin1(c.text)); // the guard keeps it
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
        box->setText(kept);
        form->MakeNC1->trigger();
        ASSERT_EQ(ProgramLines(*engine), program);
    }
}
