#include "Icns.h"

#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <map>

namespace {

// The file's elements by type, each checked to fit the lengths around it.
std::map<QByteArray, QByteArray> elements(const QByteArray& icns) {
    std::map<QByteArray, QByteArray> found;
    EXPECT_EQ(icns.left(4), "icns");
    EXPECT_EQ(qFromBigEndian<quint32>(icns.constData() + 4), quint32(icns.size()));
    for (qsizetype at = 8; at + 8 <= icns.size();) {
        const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
        EXPECT_GE(length, 8u);
        EXPECT_LE(at + qsizetype(length), icns.size());
        if (length < 8 || at + qsizetype(length) > icns.size())
            break;
        found[icns.mid(at, 4)] = icns.mid(at + 8, length - 8);
        at += length;
    }
    return found;
}

// Every size the system asks for is a PNG of that size, drawn.
void expectEverySize(const QByteArray& icns) {
    const auto found = elements(icns);

    const std::map<QByteArray, int> expected = {
        {"icp4", 16},  {"icp5", 32},  {"ic11", 32},  {"ic12", 64},  {"ic07", 128},
        {"ic13", 256}, {"ic08", 256}, {"ic14", 512}, {"ic09", 512}, {"ic10", 1024}};
    ASSERT_EQ(found.size(), expected.size());
    for (const auto& [type, side] : expected) {
        SCOPED_TRACE(type.toStdString());
        ASSERT_TRUE(found.count(type));
        const QByteArray& png = found.at(type);
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_GT(qAlpha(image.pixel(side / 2, side / 2)), 0) << "the icon is drawn, not empty";
    }
}

TEST(Icns, EverySizeTheSystemAsksForIsAPngOfThatSize) {
    QSvgRenderer svg(QStringLiteral(PELORIN_ICON_SVG));
    ASSERT_TRUE(svg.isValid());

    expectEverySize(renderIcns(svg));
}

// The bundle's icon file, made at build time by the renderer as the Mac build makes it.
TEST(Icns, TheBundlesIconIsRenderedFromTheSvgAtBuildTime) {
    QFile built(QStringLiteral(PELORIN_BUNDLE_ICNS));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    expectEverySize(built.readAll());
}

} // namespace
