#pragma once

#include <QList>
#include <QString>

namespace pelorin {

// The status texts an item can hold; "選択済み" is a display-only text and never stored.
namespace status {
inline const QString unselected = QStringLiteral("未選択");
inline const QString queued = QStringLiteral("待機中");
inline const QString fetching = QStringLiteral("取得中");
inline const QString finished = QStringLiteral("完了・拡張子非表示");
inline const QString needsCheck = QStringLiteral("要確認");
inline const QString interrupted = QStringLiteral("中断・要確認");
} // namespace status

// One item of the Team Library: a plain value.
struct Film {
    QString id;
    QString title;
    QString date;
    QString kind;
    bool selected = false;
    QString status = status::unselected;

    Film() = default;
    Film(QString id_, QString title_, QString date_, QString kind_, bool selected_ = false,
         QString status_ = status::unselected)
        : id(std::move(id_))
        , title(std::move(title_))
        , date(std::move(date_))
        , kind(std::move(kind_))
        , selected(selected_)
        , status(std::move(status_)) {}
};

// Field by field; texts compare by canonical equivalence.
bool operator==(const Film& a, const Film& b);

// Canonical equivalence of two texts (NFC forms equal): the one equality of texts, ids
// included. Where texts key a hash, the key is their nfc() form.
bool canonicallyEqual(const QString& a, const QString& b);

using FilmList = QList<Film>;

} // namespace pelorin
