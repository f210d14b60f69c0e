/*
 * Builds the icon file in memory: a walk over the element table renders the icon once per entry,
 * encodes it as PNG and puts a header before it. The joined elements then get one outer header of
 * the same shape, so the body has to be finished before its length is known.
 */
#include "Icns.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

namespace {

// Each element's four-letter type and the pixel size of its PNG.
struct Element {
    const char* type;
    int side;
};

constexpr Element elements[] = {
    {"icp4", 16},  {"icp5", 32},  {"ic11", 32},  {"ic12", 64},  {"ic07", 128},
    {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024},
};

QByteArray png(QSvgRenderer& svg, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    // Painting has to end before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A type and a big-endian length that counts these eight bytes too.
QByteArray header(const char* type, qsizetype length) {
    QByteArray bytes(type, 4);
    char size[4];
    // For 1000 bytes of data the field holds 1008, stored as 00 00 03 F0.
    qToBigEndian(quint32(length + 8), size);
    return bytes + QByteArray(size, 4);
}

} // namespace

QByteArray renderIcns(QSvgRenderer& svg) {
    QByteArray body;
    for (const Element& element : elements) {
        const QByteArray data = png(svg, element.side);
        body += header(element.type, data.size()) + data;
    }
    return header("icns", body.size()) + body;
}
