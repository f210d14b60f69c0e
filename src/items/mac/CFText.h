#pragma once

#include "Owned.h"

#include <CoreFoundation/CoreFoundation.h>
#include <QString>

// Text to and from Core Foundation strings, for every Mac service of the program; header-only,
// so each builds it over the framework it links.
namespace pelorin::cf {

// A new string of `text`; null when Core Foundation cannot make one.
inline Owned<CFStringRef> stringOf(const QString& text) {
    return Owned<CFStringRef>(CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), CFIndex(text.size())));
}

// The text of a Core Foundation string (which the caller keeps).
inline QString textOf(CFStringRef string) {
    QString text(qsizetype(CFStringGetLength(string)), Qt::Uninitialized);
    CFStringGetCharacters(string, CFRangeMake(0, CFIndex(text.size())),
                          reinterpret_cast<UniChar*>(text.data()));
    return text;
}

} // namespace pelorin::cf
