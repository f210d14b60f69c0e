/*
 * Parses dotted release numbers and orders them. Parsing is all or nothing, so the comparison
 * meets bounded numbers alone.
 */
#include "Version.h"

#include <QList>
#include <algorithm>

namespace pelorin::update {

namespace {

std::optional<unsigned> parsePart(QStringView text) {
    // Nine digits reach 999999999 at most, so the sum below cannot wrap a 32-bit unsigned; "0"
    // passes but "01" does not.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    unsigned value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + unsigned(c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<Version> Version::parse(const QString& text) {
    std::vector<unsigned> parts;
    // split keeps empty parts, so "", "1." and "1..2" all fail in parsePart.
    for (QStringView part : QStringView(text).split(u'.')) {
        const auto value = parsePart(part);
        if (!value)
            return std::nullopt;
        parts.push_back(*value);
    }
    return Version(std::move(parts));
}

std::strong_ordering Version::operator<=>(const Version& other) const {
    const std::size_t n = std::max(parts_.size(), other.parts_.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Against "0.2.1", "0.2" reads as 0, 2, 0 and is less at the third part.
        const unsigned a = i < parts_.size() ? parts_[i] : 0;
        const unsigned b = i < other.parts_.size() ? other.parts_[i] : 0;
        if (a != b)
            return a <=> b;
    }
    return std::strong_ordering::equal;
}

} // namespace pelorin::update
