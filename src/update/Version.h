#pragma once

#include <QString>
#include <compare>
#include <optional>
#include <vector>

namespace pelorin::update {

// A release version: dot-separated non-negative integers ("0.10.1"), compared numerically part
// by part, missing parts counting as zero ("0.2.0.0" equals "0.2.0"). Nothing else is a
// version: no suffix, tag, sign, leading "v", space, leading zero or digit outside ASCII, and no
// part of more than nine digits (so that every part fits an `unsigned`).
class Version {
public:
    static std::optional<Version> parse(const QString& text);

    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }

private:
    explicit Version(std::vector<unsigned> parts)
        : parts_(std::move(parts)) {}

    std::vector<unsigned> parts_;
};

} // namespace pelorin::update
