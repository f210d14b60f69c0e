#include "Redaction.h"

#include "FileName.h"
#include "TextRules.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace pelorin {

namespace {

char32_t standIn(char32_t c) {
    if (u_isUWhiteSpace(UChar32(c)) || u_ispunct(UChar32(c)))
        return c;
    if (u_isdigit(UChar32(c)))
        return U'0';
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(UChar32(c), &status)) {
    case USCRIPT_LATIN:
        return u_isupper(UChar32(c)) ? U'X' : U'x';
    case USCRIPT_HIRAGANA:
        return U'あ';
    case USCRIPT_KATAKANA:
        return U'ア';
    case USCRIPT_HAN:
        return U'字';
    case USCRIPT_HANGUL:
        return U'가';
    case USCRIPT_CYRILLIC:
        return U'ж';
    case USCRIPT_GREEK:
        return U'ω';
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
        return c == 0x30FC ? c : U'·'; // the prolonged sound mark belongs to kana
    default:
        return U'?';
    }
}

// The clip count stays for the driver to strip: a saved file's name may count differently
// from its item's title ("(3 clips)" against "（2 クリップ）").
QString placeholder(const QString& text) {
    const QString composed = nfc(text);
    const QString count = trailingClipCount(composed);
    QString out;
    out.reserve(composed.size());
    for (const char32_t c : composed.chopped(count.size()).toUcs4()) {
        const char32_t s = standIn(c);
        out.append(QString::fromUcs4(&s, 1));
    }
    return out + count;
}

bool isAsciiAlphanumeric(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// What a saved file's extension looks like ("mov", "mp4"); a longer word after a dot may be
// part of a title ("Report.Tanaka").
constexpr qsizetype longestExtension = 5;

bool keepsExtension(const QString& extension) {
    return !extension.isEmpty() && extension.size() <= longestExtension &&
           std::all_of(extension.begin(), extension.end(), isAsciiAlphanumeric);
}

QString redactedName(const QString& name) {
    const QString extension = pathExtension(name);
    if (!keepsExtension(extension) || deletingPathExtension(name).isEmpty())
        return placeholder(name);
    return placeholder(deletingPathExtension(name)) + u'.' + extension;
}

// The last name is a file's; the others are folders', the home folder's among them.
QString redactedPath(const QString& path) {
    QStringList names = path.split(u'/');
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        names[i] = placeholder(names[i]);
    names.last() = redactedName(names.last());
    return names.join(u'/');
}

QString redactedFileUrl(const QUrl& url, QUrl::FormattingOptions form) {
    return QUrl::fromLocalFile(redactedPath(url.toLocalFile())).toString(form);
}

// All after the scheme; decoded first, so that the placeholder shows the script of what was
// encoded.
QString redactedAfterScheme(const QString& text, qsizetype schemeEnd) {
    return text.left(schemeEnd) +
           placeholder(QUrl::fromPercentEncoding(text.mid(schemeEnd).toUtf8()));
}

const QRegularExpression& schemePattern() {
    static const QRegularExpression pattern(QStringLiteral("^(?:file:|[a-z][a-z0-9+.-]*://)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

bool hasIdentifierShape(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return isAsciiAlphanumeric(c) || c == u'_' || c == u'-' || c == u'.';
    });
}

bool isLocation(const QString& text) {
    return text.startsWith(u'/') || schemePattern().match(text).hasMatch();
}

QString redactedText(const QString& text) {
    if (text.startsWith(u'/'))
        return redactedPath(text);
    if (!schemePattern().match(text).hasMatch())
        return placeholder(text);
    // Written back encoded when it came encoded, as a document's URL text usually does.
    if (const QUrl url(text); url.isLocalFile())
        return redactedFileUrl(url, url.toString(QUrl::FullyEncoded) == text
                                        ? QUrl::FormattingOptions(QUrl::FullyEncoded)
                                        : QUrl::FormattingOptions(QUrl::PrettyDecoded));
    return redactedAfterScheme(text, text.indexOf(u':') + 1);
}

QString redactedUrl(const QUrl& url) {
    if (url.isLocalFile())
        return redactedFileUrl(url, QUrl::PrettyDecoded);
    if (url.scheme().isEmpty())
        return redactedText(url.toString());
    return redactedAfterScheme(url.toString(), url.scheme().size() + 1);
}

} // namespace pelorin
