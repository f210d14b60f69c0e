#pragma once

#include "Film.h"

#include <QString>
#include <ostream>

// Readable failure messages for the project's texts and records.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace pelorin {
inline void PrintTo(const Film& f, std::ostream* os) {
    *os << "Film{" << f.id.toStdString() << ", " << f.title.toStdString() << ", "
        << f.date.toStdString() << ", " << f.kind.toStdString() << ", " << f.selected << ", "
        << f.status.toStdString() << "}";
}
} // namespace pelorin
