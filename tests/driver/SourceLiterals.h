#pragma once

#include <QString>
#include <vector>

// The string literals of a C++ or QML source text with the line each starts on, read as the
// compiler would: comments and the escapes inside literals are passed over, raw strings are read
// to their closing delimiter, and single quotes hold a character in C++ but a string in QML.
// Good enough for checking this tree's own sources, not a full lexer (no line splices, no
// template strings).
struct SourceLiteral {
    int line = 0;
    QString text; // as written between the quotes, escapes kept
};

enum class Language { cpp, qml };

inline std::vector<SourceLiteral> literalsIn(const QString& source,
                                             Language language = Language::cpp) {
    std::vector<SourceLiteral> found;
    int line = 1;
    const qsizetype n = source.size();
    auto at = [&](qsizetype i) { return i < n ? source[i] : QChar(); };
    // Moves past source[from, to), counting the lines it crosses.
    auto skipTo = [&](qsizetype from, qsizetype to) {
        line += int(QStringView(source).mid(from, to - from).count(u'\n'));
        return to;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        if (c == u'/' && at(i + 1) == u'/') {
            const qsizetype end = source.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            i = skipTo(i, end < 0 ? n : end + 2);
        } else if (language == Language::cpp && c == u'R' && at(i + 1) == u'"' &&
                   !(i > 0 && source[i - 1].isLetterOrNumber())) {
            const qsizetype open = source.indexOf(u'(', i + 2);
            if (open < 0)
                break;
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            qsizetype end = source.indexOf(close, open + 1);
            end = end < 0 ? n : end;
            found.push_back({line, source.mid(open + 1, end - open - 1)});
            i = skipTo(i, std::min(n, end + close.size()));
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && source[i - 1].isDigit()))) {
            qsizetype end = i + 1;
            while (end < n && source[end] != c && source[end] != u'\n')
                end += source[end] == u'\\' ? 2 : 1;
            if (c == u'"' || language == Language::qml)
                found.push_back({line, source.mid(i + 1, end - i - 1)});
            i = skipTo(i, std::min(n, end + 1));
        } else {
            if (c == u'\n')
                ++line;
            ++i;
        }
    }
    return found;
}
