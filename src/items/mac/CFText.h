#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <QString>

// The text of a Core Foundation string (which the caller keeps), for every Mac service of the
// program; header-only, so each builds it over the framework it links.
namespace pelorin::cf {

inline QString textOf(CFStringRef string) {
    QString text(qsizetype(CFStringGetLength(string)), Qt::Uninitialized);
    CFStringGetCharacters(string, CFRangeMake(0, CFIndex(text.size())),
                          reinterpret_cast<UniChar*>(text.data()));
    return text;
}

} // namespace pelorin::cf
