/*
 * Draws 12 random bytes from libsodium and writes each as two lower-case hexadecimal digits,
 * giving nullopt when sodium_init fails.
 */
#include "RandomName.h"

#include <QByteArray>
#include <sodium.h>

namespace pelorin::update {

std::optional<QString> randomName() {
    if (sodium_init() < 0)
        return std::nullopt;
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

} // namespace pelorin::update
