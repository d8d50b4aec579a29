// The File menu: loading and saving the picture, saving the program, saving and printing the
// millcut picture. The dialogs are shown here; the work is done by the picture, engine and
// preview code.

#include "text/ShortestNumber.h"
#include "ui/Unit1.h"

#include <optional>

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "picture/HeightmapFrame.h"
#include "picture/PictureFile.h"
#include "preview/MillcutBitmap.h"
#include "preview/MillcutPrint.h"
#include "ui/ExceptionBox.h"
#include "ui/ImageBox.h"
#include "ui/ProgramFiles.h"
#include "ui/SaveNames.h"

void TForm1::LoadPicture1Click()
{
    Guarded([&] {
        if (PictureInUse())
            return;
        OpenPictureDialog1.defaultExt = QStringLiteral(".bmp");
        OpenPictureDialog1.filter =
            QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.jpe *.png);;Bitmaps (*.bmp);;"
                           "JPEG pictures (*.jpg *.jpeg *.jpe);;PNG pictures (*.png)");
        if (const auto path =
                ChooseOpenName(dialogs_, this, OpenPictureDialog1, FileKind::Pictures))
            LoadPictureFrom(*path);
    });
}

void TForm1::LoadPictureFrom(const QString &fileName)
{
    // A close asked for while a JPEG load lets events run waits for the load to end.
    BusyScope busy(*this);
    const std::string path = fileName.toStdString();
    Edit8->setText(QString::fromStdString(ExtensionText(path)));
    // A JPEG lets events run once after the picture is set, so the new picture shows at
    // once; a command chosen then runs to its end before the size boxes are written.
    LoadPictureFile(picture_, jpegBitmap_, path, [this] {
        Image1->update();
        KeepWindowAlive();
    });
    Image1->update();
    ForgetUndo();
    ShowPictureSize();
    // A simulated relief's heightmap says the size and depth that carve it again as it is.
    if (const std::optional<HeightmapFrame> frame = HeightmapFrameOf(picture_)) {
        StatusText->setText(
            QStringLiteral("A heightmap: Size X %1, Size Y %2 and Depth %3 carve it at its own "
                           "size")
                .arg(QString::fromStdString(ShortestNumberText(frame->sizeX)),
                     QString::fromStdString(ShortestNumberText(frame->sizeY)),
                     QString::fromStdString(ShortestNumberText(frame->depth))));
    }
}

void TForm1::ShowPictureSize()
{
    Edit1->setText(QString::number(picture_.Width()));
    Edit2->setText(QString::number(picture_.Height()));
    ShowProportions();
}

void TForm1::SavePicture1Click()
{
    Guarded([&] {
        if (picture_.IsEmpty()) {
            ShowMessage(QStringLiteral("There is no picture to save: load one first (File, "
                                       "Load Picture)."));
            return;
        }
        SavePictureDialog.defaultExt = QStringLiteral(".bmp");
        SavePictureDialog.filter = QStringLiteral("Bitmaps (*.bmp);;All files (*)");
        if (const auto path = ChooseSaveName(dialogs_, this, SavePictureDialog, FileKind::Pictures))
            ReportFailure(SavePictureFile(picture_, path->toStdString()).error);
    });
}

void TForm1::SaveCNC1Click()
{
    Guarded([&] { SaveProgram(); });
}

bool TForm1::RefuseEmptyProgram()
{
    if (engine_.NcLineCount > 0)
        return false;
    ShowMessage(QStringLiteral("There is no program to save: make one first (Make NC)."));
    return true;
}

bool TForm1::SaveProgram()
{
    if (RefuseEmptyProgram())
        return false;
    const ProgramSave saved = SaveStoredProgram(dialogs_, this, SaveCncDialog, engine_.NcProgram,
                                                engine_.NcLineCount, ProgramFileForm::AsWritten);
    ReportFailure(saved.error);
    if (!saved.written)
        return false;
    programUnsaved_ = false;
    return true;
}

void TForm1::SaveMillcutPicture1Click()
{
    Guarded([&] {
        SaveMillcutDialog.defaultExt = QStringLiteral(".bmp");
        SaveMillcutDialog.filter = QStringLiteral("Bitmaps (*.bmp);;All files (*)");
        if (const auto path = ChooseSaveName(dialogs_, this, SaveMillcutDialog, FileKind::Pictures))
            ReportFailure(SaveMillcutPicture(millcut_, path->toStdString()).error);
    });
}

void TForm1::PrintMillcutPicture1Click()
{
    Guarded([&] {
        // The page's orientation and the picture's scale are chosen here, whatever the
        // printer is set to: the notice says what will come out.
        dialogs_.MessageBox(this,
                            QStringLiteral("The millcut picture prints on one page, centred "
                                           "and as large as it fits at a whole number of its "
                                           "pixels per inch, on a page turned to landscape when "
                                           "that prints it larger. The printer's own "
                                           "orientation does not matter."),
                            QStringLiteral("Mill"), MessageIcon::None);
        // One printer for the run, so the choices made in the print dialog are kept. It works
        // in the printer's own pixels: the picture prints one printer pixel per bitmap pixel.
        if (!printer_)
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!dialogs_.ExecutePrint(this, *printer_))
            return;
        ReportFailure(PrintMillcutPicture(millcut_, *printer_));
    });
}

void TForm1::ReportFailure(const std::string &failure)
{
    if (!failure.empty())
        ShowExceptionBox(dialogs_, this, QString::fromStdString(failure));
}
