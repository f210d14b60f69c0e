// The update feed parser on any bytes: it returns items or throws its own error, nothing else.
#include "Appcast.h"
#include "Error.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        pelorin::update::parseAppcast(xml, QUrl(QStringLiteral("https://example.com/feed.xml")));
    } catch (const pelorin::Error&) {
    }
    return 0;
}
