#include "TextRules.h"

#include "Unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

namespace pelorin {
namespace {

// ICU's own singleton; a failure (missing data) throws instead of giving null.
const icu::Normalizer2& nfcNormalizer() {
    // Initialization of a local static is thread-safe, and if requireIcu() throws, the next call
    // tries again.
    static const icu::Normalizer2* normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
        requireIcu(status, "NFC normalizer");
        return instance;
    }();
    return *normalizer;
}

// Compiled once; ICU patterns are immutable and shareable between threads.
const icu::RegexPattern& clipCountPattern() {
    static const icu::RegexPattern* pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        // The $ ties the count to the end: "A (3 clips)" loses it, "A (3 clips) B" does not. ASCII
        // and full-width parentheses both match, as does the space before them.
        icu::RegexPattern* compiled =
            icu::RegexPattern::compile(u"\\s*[（(]\\d+\\s*(?:clips?|クリップ)[）)]$",
                                       UREGEX_CASE_INSENSITIVE, parseError, status);
        requireIcu(status, "clip-count pattern");
        return compiled;
    }();
    return *pattern;
}

QString removeClipCount(const QString& title) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(title); // the matcher reads it, it must outlive it
    std::unique_ptr<icu::RegexMatcher> matcher(clipCountPattern().matcher(input, status));
    if (U_FAILURE(status))
        return title;
    icu::UnicodeString result = matcher->replaceFirst(icu::UnicodeString(), status);
    return U_SUCCESS(status) ? fromIcu(result) : title;
}

} // namespace

// Moves by whole code points, so a surrogate pair is never split. ICU's offsets count UTF-16 units
// as QString's do, so they can be used on text directly. A text of white space alone ends with
// begin equal to end and gives an empty string.
QString trimmed(const QString& text) {
    const icu::UnicodeString s = toIcu(text);
    int32_t begin = 0;
    int32_t end = s.length();
    while (begin < end && u_isUWhiteSpace(s.char32At(begin)))
        begin = s.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = s.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(s.char32At(previous)))
            break;
        end = previous;
    }
    return text.mid(begin, end - begin);
}

QString nfc(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString composed = nfcNormalizer().normalize(toIcu(text), status);
    return U_SUCCESS(status) ? fromIcu(composed) : text;
}

// The first column is the title and must not be empty after trimming. A missing second column
// leaves the date empty.
std::optional<Film> libraryFilm(const QStringList& columns,
                                const std::optional<QString>& stableID) {
    QStringList values;
    values.reserve(columns.size());
    for (const QString& column : columns)
        values.append(trimmed(column));
    if (values.isEmpty() || values.first().isEmpty())
        return std::nullopt;

    // Without a stable identifier the id is every trimmed cell joined by U+001F, columns past the
    // third included, so a change in any cell gives another id.
    const QString id = stableID ? *stableID : values.join(QChar(0x001F));
    const QString date = values.size() >= 2 ? values[1] : QString();
    const QString kind = values.size() >= 3 ? values[2] : QStringLiteral("映像");
    return Film(id, values.first(), date, kind);
}

// Composed before the count is looked for too: a decomposed "プ" in "クリップ" would
// otherwise escape the pattern.
QString normalizedLibraryTitle(const QString& title) {
    return trimmed(nfc(removeClipCount(nfc(title))));
}

// The pattern is anchored at the end, so what removeClipCount() leaves is a prefix.
QString trailingClipCount(const QString& title) {
    return title.mid(removeClipCount(title).size());
}

// The root locale keeps lowercasing independent of the user's language, and nfc() lets a
// decomposed "ダ" match. The whole text must match: "Download all" does not.
bool isDownloadLabel(const QString& text) {
    const QString lower = nfc(fromIcu(toIcu(trimmed(text)).toLower(icu::Locale::getRoot())));
    return lower == u"download" || lower == u"ダウンロード";
}

void requireUnicodeServices() {
    nfcNormalizer();
    clipCountPattern();
}

} // namespace pelorin
