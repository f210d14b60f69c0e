#pragma once

#include "FeedErrors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pelorin::update {

// Ed25519 (libsodium) over the feed and over each update file; keys and signatures travel as
// base64 text. SHA-256 binds a file to its entry in the signed feed.

// The raw 32-byte public key, or throws a DomainError (missing or malformed key).
QByteArray decodePublicKey(const QString& base64);

// Throws a DomainError unless `signature` (base64) is a valid signature of exactly `data` by
// `publicKey`; a missing signature fails with a text of its own.
void verifySignature(Subject what, QByteArrayView data, const QString& signature,
                     const QByteArray& publicKey);

// Lower-case hexadecimal SHA-256 of `data`.
QString sha256Hex(QByteArrayView data);

} // namespace pelorin::update
