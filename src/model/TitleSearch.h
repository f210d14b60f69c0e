#pragma once

#include <QLocale>
#include <QString>

namespace pelorin {

// Case-insensitive substring search in which canonically equivalent texts match, while width
// and diacritics still count: both sides are composed, case-folded and composed again, and a
// match must begin and end on a character boundary (never inside a base + mark cluster).
// A list searched again and again folds its titles once with fold() and tests them with
// matchesFolded(), which costs a substring search per title.
class TitleSearch {
public:
    explicit TitleSearch(const QString& query, const QLocale& locale = QLocale());
    bool matches(const QString& title) const;
    bool matchesFolded(const QString& foldedTitle) const;

    // The form both sides are compared in; it depends on the locale only through its language.
    static QString fold(const QString& text, const QLocale& locale = QLocale());
    // Whether two locales fold alike.
    static bool sameFolding(const QLocale& a, const QLocale& b);

private:
    bool turkic_;
    QString query_;
};

} // namespace pelorin
