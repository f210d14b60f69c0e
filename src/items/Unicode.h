#pragma once

#include <QString>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace pelorin {

// QString and ICU's UnicodeString are both UTF-16: these conversions copy, nothing more.
// constData() never detaches or reallocates, so a string shared with another thread is only
// read (utf16() would re-terminate a raw-data string in place).
inline icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.constData()), int32_t(s.size()));
}

inline QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Throws std::runtime_error naming what failed when an ICU service could not be set up
// (typically missing ICU data): a clear stop instead of a null dereference later.
void requireIcu(UErrorCode status, const char* what);

// Sets up every ICU service the text rules use; throws as above. Called once at start-up so
// that a broken installation stops the program before any window opens.
void requireUnicodeServices();

} // namespace pelorin
