#pragma once

#include <QString>
#include <unicode/unistr.h>

namespace pelorin {

// QString and ICU's UnicodeString are both UTF-16: these conversions copy, nothing more.
inline icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

inline QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace pelorin
