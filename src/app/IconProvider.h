#pragma once

#include <QQuickImageProvider>

namespace pelorin {

// Serves the window's icons, "image://icons/<name>?<colour>": our own SVG drawings in
// currentColor, tinted on the way out so that one file serves every colour.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static inline const QString folder = QStringLiteral(":/qt/qml/Pelorin/icons");
};

} // namespace pelorin
