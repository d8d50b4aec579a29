// The File menu: loading and saving the picture, saving the program, saving and printing the
// millcut picture. The dialogs are shown here; the work is done by the picture, engine and
// preview code.

#include "ui/Unit1.h"

#include <QLineEdit>
#include <QPrinter>

#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "picture/PictureFile.h"
#include "preview/MillcutBitmap.h"
#include "preview/MillcutPrint.h"
#include "ui/ExceptionBox.h"
#include "ui/ImageBox.h"

void TForm1::LoadPicture1Click()
{
    Guarded([&] {
        OpenPictureDialog1.defaultExt = QStringLiteral(".BMP");
        OpenPictureDialog1.filter = QStringLiteral("bitmap&Jpg (*.bmp;*.jpg)|*.BMP;*.JPG");
        if (!dialogs_.ExecuteOpen(this, OpenPictureDialog1))
            return;
        // A close asked for while a JPEG load lets events run waits for the load to end.
        BusyScope busy(*this);
        const std::string path = OpenPictureDialog1.fileName.toStdString();
        Edit8->setText(QString::fromStdString(ExtensionText(path)));
        // A JPEG lets events run once after the picture is set, so the new picture shows at
        // once; a command chosen then runs to its end before the size boxes are written.
        LoadPictureFile(picture_, jpegBitmap_, path, [this] {
            Image1->update();
            KeepWindowAlive();
        });
        Image1->update();
        ShowPictureSize();
    });
}

void TForm1::ShowPictureSize()
{
    Edit1->setText(QString::number(picture_.Width()));
    Edit2->setText(QString::number(picture_.Height()));
}

void TForm1::SavePicture1Click()
{
    Guarded([&] {
        SaveDialog1.defaultExt = QStringLiteral(".BMP");
        SaveDialog1.filter = QStringLiteral("bitmap (*.bmp;)|*.BMP;");
        if (!dialogs_.ExecuteSave(this, SaveDialog1))
            return;
        ReportFailure(SavePictureFile(picture_, SaveDialog1.fileName.toStdString()).error);
    });
}

void TForm1::SaveCNC1Click()
{
    // The dialog keeps the filter and extension the picture commands last gave it.
    Guarded([&] {
        if (!dialogs_.ExecuteSave(this, SaveDialog1))
            return;
        ReportFailure(SaveCncFile(engine_.NcProgram, engine_.NcLineCount,
                                  SaveDialog1.fileName.toStdString())
                          .error);
    });
}

void TForm1::SaveMillcutPicture1Click()
{
    Guarded([&] {
        SaveDialog1.defaultExt = QStringLiteral(".BMP");
        SaveDialog1.filter = QStringLiteral("bitmap (*.bmp)|*.BMP");
        if (!dialogs_.ExecuteSave(this, SaveDialog1))
            return;
        ReportFailure(SaveMillcutPicture(millcut_, SaveDialog1.fileName.toStdString()).error);
    });
}

void TForm1::PrintMillcutPicture1Click()
{
    Guarded([&] {
        dialogs_.MessageBox(this, QStringLiteral("Set Printer for 150 or 300 dpi, Landscape mode."),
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
