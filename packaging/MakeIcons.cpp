// Writes the program's icon for the desktop: carvemark.svg and carvemark-SIZE.png for every size
// given, into the folder given first. Run at build time, so the desktop's icon is always the
// window's.
//   carvemark-icons FOLDER SIZE...

#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QSaveFile>
#include <QString>

#include "ui/AppIcon.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: carvemark-icons FOLDER SIZE...\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString svgName = folder + QStringLiteral("/carvemark.svg");
    QSaveFile svg(svgName);
    if (!svg.open(QIODevice::WriteOnly) || svg.write(CarvemarkIconSvg().toUtf8()) < 0 ||
        !svg.commit()) {
        std::fprintf(stderr, "carvemark-icons: cannot write %s\n", qPrintable(svgName));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString name = folder + QStringLiteral("/carvemark-%1.png").arg(size);
        if (size <= 0 || !CarvemarkIconImage(size).save(name, "PNG")) {
            std::fprintf(stderr, "carvemark-icons: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
