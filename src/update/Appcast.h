#pragma once

#include "UpdateFramework.h"

#include <QByteArray>
#include <QUrl>
#include <vector>

namespace pelorin::update {

// The namespace of the feed's own elements and attributes.
inline const QString appcastNamespace = QStringLiteral("urn:pelorin:update");

// Reads an RSS update feed whose signature has been checked: every <item> with its version, short
// version, notes
// (<description>) and <enclosure> (address, length, SHA-256, signature). Enclosure addresses may be
// relative to `base`, the feed's own address. Throws a DomainError when the XML is broken.
std::vector<UpdateItem> parseAppcast(const QByteArray& xml, const QUrl& base);

} // namespace pelorin::update
