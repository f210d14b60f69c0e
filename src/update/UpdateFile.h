#pragma once

#include "UpdateFramework.h"

#include <QByteArray>
#include <QString>

namespace pelorin::update {

// Throws a DomainError unless the file at `path` is exactly what the signed feed lists for
// `item`: a regular file (a symlink is not followed) of `item.length` bytes whose SHA-256 is
// `item.sha256` and whose own signature by `publicKey` is valid.
void verifyUpdateFile(const QString& path, const UpdateItem& item, const QByteArray& publicKey);

} // namespace pelorin::update
