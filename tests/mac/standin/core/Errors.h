#pragma once

#include <CoreFoundation/CFError.h>
#include <QString>

namespace standin {

// A new error (Create rule) with a domain, a code and a description for the user.
CFErrorRef makeError(const QString& domain, CFIndex code, const QString& description);

} // namespace standin
