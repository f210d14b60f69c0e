#pragma once

#include <QString>

namespace pelorin {

// A size as the Finder writes it: decimal units (1 KB = 1000 bytes), no fraction for bytes and
// KB, one for MB, two from GB up, trailing zeros dropped ("532 KB", "1.2 MB", "1.23 GB", "2 GB").
QString fileSizeText(qint64 bytes);

} // namespace pelorin
