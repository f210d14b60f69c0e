#pragma once

#include <QString>
#include <optional>

namespace pelorin::update {

// 24 random hexadecimal digits for the name of a staged file or folder; none when the random
// source cannot be set up.
std::optional<QString> randomName();

} // namespace pelorin::update
