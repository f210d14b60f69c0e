/*
 * Turns an image name into a URL that QML can load, after checking that the file exists and
 * decodes.
 */
#include "Brand.h"

#include <QFileInfo>
#include <QImageReader>

namespace pelorin {

Brand::Brand(QObject* parent)
    : QObject(parent) {}

QUrl Brand::image(const QString& name) const {
    const QString path = imageFolder_ + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QFileInfo::exists(path))
        return {};
    QImageReader reader(path);
    // Decodes the whole image, so a damaged file gives an empty URL too.
    if (reader.read().isNull())
        return {};
    // A resource path such as :/a/b.png becomes qrc:/a/b.png.
    if (path.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

void Brand::setImageFolder(const QString& folder) {
    if (folder == imageFolder_)
        return;
    imageFolder_ = folder;
    emit imageFolderChanged();
}

} // namespace pelorin
