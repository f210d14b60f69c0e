#pragma once

#include "ax/Value.h"

#include <QString>

// An application's version as its bundle's Info.plist gives it (Core Foundation's CFBundle).
namespace ax::mac {

// As the standard About panel shows it: the version (CFBundleShortVersionString) and the build
// (CFBundleVersion) in parentheses, "14.3.2 (14320)"; either alone when the other is missing or
// not a text, and once when the two are the same. errorNoValue when there is no bundle at
// `path` or it gives neither.
ErrorCode bundleVersion(const QString& path, QString& version);

} // namespace ax::mac
