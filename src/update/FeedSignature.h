#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QByteArrayView>

namespace pelorin::update {

// The feed's detached signature file, as the signing tool writes it:
//
//   expires 2027-01-15T09:30:00Z
//   <base64 signature of the feed's context, that first line with its newline, and the feed>
//
// The expiry is signed with the feed, so that a server frozen at an old feed is found out
// instead of hiding every later release.
//
// Throws a DomainError unless `signatureFile` is a valid signature of `feed` by `publicKey`
// that has not expired by `now`; returns the signed expiry.
TimePoint verifyFeed(QByteArrayView feed, QByteArrayView signatureFile, const QByteArray& publicKey,
                     TimePoint now);

} // namespace pelorin::update
