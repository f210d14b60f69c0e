#pragma once

#include <CoreFoundation/CFString.h>
#include <QString>

namespace standin {

// A CFString's text, for the stand-in's own bookkeeping.
QString textOf(CFStringRef string);

} // namespace standin
