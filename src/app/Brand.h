#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pelorin {

// The program's seven colours and the loader of its two image resources.
class Brand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(QColor deepRed MEMBER deepRed CONSTANT)
    Q_PROPERTY(QColor gold MEMBER gold CONSTANT)
    Q_PROPERTY(QColor page MEMBER page CONSTANT)
    Q_PROPERTY(QColor panel MEMBER panel CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
    // The platform's standard colours that the window uses besides the brand's own.
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor orange MEMBER orange CONSTANT)
    // Where image resources are looked up; tests point it elsewhere to see the window
    // without them.
    Q_PROPERTY(QString imageFolder READ imageFolder WRITE setImageFolder NOTIFY imageFolderChanged)

public:
    explicit Brand(QObject* parent = nullptr);

    static inline const QColor red = QColor(255, 11, 36);
    static inline const QColor deepRed = QColor(110, 0, 7);
    static inline const QColor gold = QColor(197, 160, 89);
    static inline const QColor page = QColor(8, 8, 10);
    static inline const QColor panel = QColor(20, 20, 26);
    static inline const QColor text = QColor(243, 244, 246);
    static inline const QColor muted = QColor(160, 174, 192);
    static inline const QColor green = QColor(48, 209, 88);
    static inline const QColor orange = QColor(255, 159, 10);

    static inline const QString defaultImageFolder = QStringLiteral(":/qt/qml/Pelorin/images");

    // The "png" resource of that name, read afresh on every call; an empty URL when there
    // is none or it is not a readable image.
    Q_INVOKABLE QUrl image(const QString& name) const;

    QString imageFolder() const { return imageFolder_; }
    void setImageFolder(const QString& folder);

signals:
    void imageFolderChanged();

private:
    QString imageFolder_ = defaultImageFolder;
};

} // namespace pelorin
