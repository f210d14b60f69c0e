#pragma once

#include "FeedErrors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <initializer_list>

namespace pelorin::update {

// Ed25519 (libsodium, the pre-hashed multi-part form) over the feed and over each update file;
// keys and signatures travel as base64 text. SHA-256 binds a file to its entry in the signed
// feed. One key signs both kinds, so each kind is signed after a fixed context of its own and
// no signature of a file ever verifies as a feed's, nor the other way round.

// The bytes signed before the message itself.
QByteArrayView signingContext(Subject what);

// The raw 32-byte public key, or throws a DomainError (missing or malformed key).
QByteArray decodePublicKey(const QString& base64);

// Throws a DomainError unless `signature` (base64) is a valid signature by `publicKey` of
// `what`'s context followed by exactly the `message` parts; a missing signature fails with a
// text of its own.
void verifySignature(Subject what, std::initializer_list<QByteArrayView> message,
                     const QString& signature, const QByteArray& publicKey);

// Lower-case hexadecimal SHA-256 of `data`.
QString sha256Hex(QByteArrayView data);

} // namespace pelorin::update
