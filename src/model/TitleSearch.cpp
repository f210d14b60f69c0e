/*
 * Decides whether a title contains the query by folding both to one form and scanning for the
 * query as a substring. A hit counts only if neither of its ends splits a character, so the scan
 * moves on past rejected hits.
 */
#include "TitleSearch.h"

#include "TextRules.h"
#include "Unicode.h"

#include <unicode/uchar.h>

namespace pelorin {
namespace {

// True when `index` splits a character: the code unit there continues the one before it.
bool insideCharacter(const QString& text, qsizetype index) {
    if (index <= 0 || index >= text.size())
        return false;
    if (text[index].isLowSurrogate())
        return true;
    // The combined value is used only when this unit is a high surrogate; otherwise the unit
    // itself is the code point.
    const char32_t c =
        QChar::surrogateToUcs4(text[index], index + 1 < text.size() ? text[index + 1] : QChar());
    const char32_t codePoint = text[index].isHighSurrogate() ? c : text[index].unicode();
    // Composition leaves some marks separate, such as "x" followed by U+0301. A search for "x" is
    // refused there, because its end falls before the mark.
    switch (u_getIntPropertyValue(UChar32(codePoint), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_ZWJ:
        return true;
    default:
        return false;
    }
}

bool turkic(const QLocale& locale) {
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

QString foldText(const QString& text, bool turkicI) {
    icu::UnicodeString s = toIcu(nfc(text));
    // The special mode folds "I" to dotless "ı" and "İ" to "i", as Turkish and Azerbaijani need.
    s.foldCase(turkicI ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    return nfc(fromIcu(s));
}

} // namespace

// The query is folded with turkic_, which must therefore stay declared before query_.
TitleSearch::TitleSearch(const QString& query, const QLocale& locale)
    : turkic_(turkic(locale))
    , query_(foldText(query, turkic_)) {}

QString TitleSearch::fold(const QString& text, const QLocale& locale) {
    return foldText(text, turkic(locale));
}

bool TitleSearch::sameFolding(const QLocale& a, const QLocale& b) {
    return turkic(a) == turkic(b);
}

bool TitleSearch::matches(const QString& title) const {
    return matchesFolded(query_.isEmpty() ? title : foldText(title, turkic_));
}

bool TitleSearch::matchesFolded(const QString& folded) const {
    if (query_.isEmpty())
        return true;
    // Advances by one unit rather than by the query's length, so that overlapping hits are tried
    // too.
    for (qsizetype at = folded.indexOf(query_); at >= 0; at = folded.indexOf(query_, at + 1)) {
        if (!insideCharacter(folded, at) && !insideCharacter(folded, at + query_.size()))
            return true;
    }
    return false;
}

} // namespace pelorin
