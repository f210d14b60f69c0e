// The text rules on any text, with the properties that hold for every input.
#include "FuzzSupport.h"
#include "TextRules.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    const QString text = utf16FromBytes(data, size);

    const QString trimmedText = trimmed(text);
    FUZZ_CHECK(trimmed(trimmedText) == trimmedText);
    FUZZ_CHECK(text.contains(trimmedText));

    const QString normalized = normalizedLibraryTitle(text);
    FUZZ_CHECK(trimmed(normalized) == normalized);
    FUZZ_CHECK(nfc(normalized) == normalized);
    FUZZ_CHECK(normalizedLibraryTitle(nfc(text)) == normalized);

    FUZZ_CHECK(isDownloadLabel(text) == isDownloadLabel(nfc(text)));

    // Cells: the text split at line feeds.
    const QStringList cells = text.split(u'\n');
    if (const auto film = libraryFilm(cells)) {
        FUZZ_CHECK(!film->title.isEmpty());
        FUZZ_CHECK(film->title == trimmed(cells.first()));
    } else {
        FUZZ_CHECK(trimmed(cells.first()).isEmpty());
    }
    return 0;
}
