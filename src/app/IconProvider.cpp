/*
 * Serves an icon by reading its SVG from the folder, writing the colour named in the id into the
 * source, and rasterising the result. A file that can't be opened gives a null image and leaves
 * the size untouched.
 */
#include "IconProvider.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace pelorin {

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype mark = id.indexOf(QLatin1Char('?'));
    const QString name = mark < 0 ? id : id.left(mark);
    const QColor colour(mark < 0 ? QStringLiteral("white") : id.mid(mark + 1));

    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The hex name carries no alpha, so a translucent colour needs the opacity attribute below:
    // "#80ffffff" tints with #ffffff and adds an opacity of about 0.5.
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    if (colour.alphaF() < 1.0)
        svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(colour.alphaF()) + "\" ");

    QSvgRenderer renderer(svg);
    const QSize natural = renderer.defaultSize();
    // A request with a zero or negative side falls back to the drawing's own size. Otherwise the
    // aspect ratio is kept: a 24x24 drawing asked for at 48x32 becomes 32x32.
    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty()
                             ? natural.scaled(requestedSize, Qt::KeepAspectRatio)
                             : natural;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show through wherever the drawing is
    // empty.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (size)
        *size = target;
    return image;
}

} // namespace pelorin
