#pragma once

#include "ax/Value.h"

// Attribute values as the simulated elements hold them: texts, and flags as the numbers 1 and 0.
namespace sim {

inline ax::Value text(const QString& s) {
    return s;
}
inline ax::Value text(const char* s) {
    return QString::fromUtf8(s);
}
inline ax::Value flag(bool on) {
    return on ? 1.0 : 0.0;
}

} // namespace sim
