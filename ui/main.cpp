// Carvemark: the program entry. Creates the process-wide objects, then the window.
//   carvemark [PICTURE]   starts with PICTURE loaded, as Load Picture loads it
//   carvemark --version   prints the version and ends, without touching the window system

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include <QApplication>

#include "engine/EngineState.h"
#include "picture/JpegBitmap.h"
#include "preview/MillcutBitmap.h"
#include "ui/AppIcon.h"
#include "ui/Dialogs.h"
#include "ui/ExceptionBox.h"
#include "ui/StartPicture.h"
#include "ui/Unit1.h"

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("carvemark %s\n", CARVEMARK_VERSION);
            return 0;
        }
    }

    QApplication application(argc, argv);
    // The names the desktop knows the program by: its entry carvemark.desktop, its window class
    // and its settings. The message boxes carry their own title.
    QApplication::setApplicationName(QStringLiteral("carvemark"));
    QApplication::setOrganizationName(QStringLiteral("Carvemark"));
    QApplication::setDesktopFileName(QStringLiteral("carvemark"));
    QApplication::setWindowIcon(CarvemarkIcon());
    // Qt has taken its own options out of argv; what is left is the picture, if any.
    const QString picture = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();

    // Created before the window, in this order, and kept until the program ends. The engine
    // state holds the million-line program store, so it lives on the heap.
    MillcutBitmap millcut;
    JpegBitmap jpegBitmap;
    auto engine = std::make_unique<EngineState>();
    QtDialogs dialogs;

    try {
        TForm1 form1(*engine, millcut, jpegBitmap, dialogs);
        form1.showMaximized();
        OpenStartPicture(form1, picture);
        application.exec();
    } catch (const std::exception &e) {
        ShowExceptionBox(dialogs, nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowExceptionBox(dialogs, nullptr, QStringLiteral("An unexpected error occurred"));
    }
    return 0;
}
