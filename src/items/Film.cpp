/*
 * Compares items, and the texts in them, so that composed and decomposed spellings of the same
 * text count as equal.
 */
#include "Film.h"

#include "TextRules.h"

namespace pelorin {

bool canonicallyEqual(const QString& a, const QString& b) {
    // Identical texts are settled by the plain comparison; only differing ones pay for two
    // normalizations.
    return a == b || nfc(a) == nfc(b);
}

bool operator==(const Film& a, const Film& b) {
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.title, b.title) &&
           canonicallyEqual(a.date, b.date) && canonicallyEqual(a.kind, b.kind) &&
           a.selected == b.selected && canonicallyEqual(a.status, b.status);
}

} // namespace pelorin
