#pragma once

#include "UpdateFramework.h"

#include <QByteArray>
#include <QString>

namespace pelorin::update {

// Throws a DomainError unless the open file `fd` is exactly what the signed feed lists for
// `item`: a regular file of `item.length` bytes whose SHA-256 is `item.sha256` and whose own
// signature by `publicKey` is valid. `path` names it in messages.
void verifyUpdateFile(int fd, const QString& path, const UpdateItem& item,
                      const QByteArray& publicKey);

} // namespace pelorin::update
