#pragma once

#include <QByteArray>
#include <QString>

namespace pelorin::update {

// Ed25519 (libsodium) over an update file. Keys and signatures travel as base64 text.

// The raw 32-byte public key, or throws a DomainError (missing or malformed key).
QByteArray decodePublicKey(const QString& base64);

// Throws a DomainError unless `signature` (base64) is a valid signature of `data` by
// `publicKey`; a missing signature fails like a wrong one.
void verifySignature(const QByteArray& data, const QString& signature, const QByteArray& publicKey);

} // namespace pelorin::update
