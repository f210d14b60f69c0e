#pragma once

#include "Film.h"

#include <QByteArray>
#include <optional>

namespace pelorin {

// The saved list: one compact JSON array of item objects, members in a fixed order.
QByteArray encodeFilms(const FilmList& films);

// Strict: every member present with its JSON type, no defaults, extra members ignored.
// Any bad element (or anything but an array) fails the whole list.
std::optional<FilmList> decodeFilms(const QByteArray& json);

} // namespace pelorin
