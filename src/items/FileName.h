#pragma once

#include <QString>

namespace pelorin {

// The one definition of a file name's extension: the text after the last dot, empty when
// there is no dot, when the dot starts the name (".hidden") or ends it ("a.").
QString pathExtension(const QString& fileName);

// The name without its last extension (and its dot); unchanged when it has none.
QString deletingPathExtension(const QString& fileName);

} // namespace pelorin
