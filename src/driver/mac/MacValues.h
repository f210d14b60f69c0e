#pragma once

#include "ax/Value.h"
#include "mac/CFText.h"
#include "mac/Owned.h"

#include <ApplicationServices/ApplicationServices.h>

// Conversions between Core Foundation values and the port's values.
namespace ax::mac {

using pelorin::cf::Owned;
using pelorin::cf::stringOf;
using pelorin::cf::textOf;
Owned<CFArrayRef> stringsOf(const QStringList& texts);

// What a read gave (owned by the caller, who releases it; elements in it are retained where
// kept): a CFString is text, a CFNumber a number, a CFBoolean 1 or 0, a CFURL its absolute URL,
// an AXUIElement an element, a CFArray of elements or of texts a list, NULL or kCFNull no
// value. Kinds the port does not carry (geometry, dictionaries) read as no value too.
Reading readingOf(const void* owner, CFTypeRef value);
// One entry of a multiple read: an error-typed AXValue gives its code, as a single read would.
Reading slotReadingOf(const void* owner, CFTypeRef slot);

// A value to write (the caller owns it); NULL when the value holds an element of another
// platform or nothing writable. Lists of elements become a CFArray that retains them.
Owned<CFTypeRef> cfValueOf(const void* owner, const Value& value);

} // namespace ax::mac
