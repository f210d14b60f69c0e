// Renders the program's scalable icon into the square PNG sizes of the icon theme, or into
// the Mac's icon file.
// Usage: pelorin-render-icon icon.svg output-folder size...
//        pelorin-render-icon --icns icon.svg output.icns
#include "Icns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when it is made;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--icns")) {
        QSvgRenderer svg(args[2]);
        QFile out(args[3]);
        // The order counts: an unreadable icon ends the chain before the output is opened, so an
        // existing file is not emptied for nothing. The flush brings a late write error out while
        // it can still change the exit status.
        if (!svg.isValid() || !out.open(QIODevice::WriteOnly) || out.write(renderIcns(svg)) < 0 ||
            !out.flush()) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(args[3]));
            return 1;
        }
        return 0;
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: pelorin-render-icon icon.svg output-folder size...\n"
                             "       pelorin-render-icon --icns icon.svg output.icns\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    // Drops only the last suffix: a.b.svg gives a.b.
    const QString name = QFileInfo(args[1]).completeBaseName();
    for (const QString& size : args.mid(3)) {
        // Text that is not a number gives 0, hence a null image, and the save below then fails.
        const int side = size.toInt();
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        // Both %2 take the same number: out and 48 give out/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(side);
        QDir().mkpath(folder);
        // Also catches a folder that could not be made.
        if (!image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
