#pragma once

#include <QLocale>
#include <QString>

namespace pelorin {

// Case-insensitive substring search in which canonically equivalent texts match, while width
// and diacritics still count: both sides are composed, case-folded and composed again, and a
// match must begin and end on a character boundary (never inside a base + mark cluster).
class TitleSearch {
public:
    explicit TitleSearch(const QString& query, const QLocale& locale = QLocale());
    bool matches(const QString& title) const;

private:
    QString fold(const QString& text) const;
    bool turkic_;
    QString query_;
};

} // namespace pelorin
