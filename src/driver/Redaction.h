#pragma once

#include <QString>
#include <QUrl>

namespace pelorin {

// The placeholder of a text: the same characters, each replaced by a stand-in of its own script
// (letters, kana, ideographs, digits); spaces, punctuation and a trailing clip count stay. The
// text is composed first, so that a file name the file system decomposed gives the placeholder
// of its composed title. A path or URL keeps its shape: the scheme and every "/" stay, each name
// between them becomes its placeholder, and a file name keeps a short extension ("mov"). The
// same title thus gives the same placeholder in its cell, on the sheet and in its saved file's
// name, and the driver still matches one to the other.
QString redactedText(const QString& text);

// Whether the text is an absolute path, a "file:" URL or another "scheme://" URL.
bool isLocation(const QString& text);

// A URL's placeholder, written as the export writes a URL.
QString redactedUrl(const QUrl& url);

// Whether the text is shaped as a programmer's identifier: ASCII letters, digits and "_-.",
// no space and no path. An identifier of any other shape may be a title (a backend may give a
// window's title as its identifier) and is redacted as one.
bool hasIdentifierShape(const QString& text);

} // namespace pelorin
