#pragma once

#include "Film.h"

#include <QStringList>
#include <optional>

namespace pelorin {

// Removes Unicode White_Space characters at both ends only.
QString trimmed(const QString& text);

// Unicode Normalization Form C.
QString nfc(const QString& text);

// A row's cell texts (and the row's stable identifier, if any) as an item, or nothing.
std::optional<Film> libraryFilm(const QStringList& columns,
                                const std::optional<QString>& stableID = std::nullopt);

// Canonical form of a title for equality: trailing clip count removed, NFC, trimmed.
QString normalizedLibraryTitle(const QString& title);

// The trailing clip count that normalizedLibraryTitle removes from a composed title, with the
// white space before it; empty when there is none.
QString trailingClipCount(const QString& title);

// Whether a button title is the Download button's ("download" or "ダウンロード").
bool isDownloadLabel(const QString& text);

} // namespace pelorin
