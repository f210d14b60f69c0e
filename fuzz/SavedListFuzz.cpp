// The saved-list reader: never crashes, and whatever it accepts reads back the same after
// writing it again.
#include "FilmJson.h"
#include "FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto films = pelorin::decodeFilms(input);
    if (!films)
        return 0;
    const QByteArray written = pelorin::encodeFilms(*films);
    const auto again = pelorin::decodeFilms(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *films);
    FUZZ_CHECK(pelorin::encodeFilms(*again) == written);
    return 0;
}
