#include "Engine.h"

#include "Brand.h"
#include "IconProvider.h"
#include "Version.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickStyle>

namespace pelorin {

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor window(30, 30, 34);
    const QColor base(20, 20, 26);
    const QColor button(52, 52, 58);
    const QColor disabledText(120, 120, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Brand::text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Brand::text);
    p.setColor(QPalette::PlaceholderText, Brand::muted);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, Brand::text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, Brand::text);
    p.setColor(QPalette::Light, QColor(90, 90, 98));
    p.setColor(QPalette::Midlight, QColor(70, 70, 78));
    p.setColor(QPalette::Mid, QColor(110, 110, 118));
    p.setColor(QPalette::Dark, QColor(15, 15, 18));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

} // namespace

void prepareStyle() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication::setPalette(darkPalette());
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

void prepareEngine(QQmlEngine& engine) {
    QCoreApplication::setApplicationVersion(version); // the footer shows Qt.application.version
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("icons"), new IconProvider);
}

} // namespace pelorin
