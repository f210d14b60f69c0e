/*
 * Stores the flag as a one-byte extended attribute, "1", and reads it back. Two wrappers level the
 * platforms' differing calls. Failures leave as a DomainError with the errno and its text, except
 * a missing attribute, which reading reports as no value.
 */
#include "Error.h"
#include "ExtensionHider.h"
#include "SystemErrorText.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace pelorin {
namespace {

[[noreturn]] void throwSystemError(int error) {
    throw DomainError(QStringLiteral("POSIX"), error, systemErrorText(error));
}

// macOS's calls take a position and options, and say "no such attribute" with ENOATTR.
int setAttribute(const char* path, const char* name, const char* value, size_t size) {
#if defined(__APPLE__)
    return setxattr(path, name, value, size, 0, 0);
#else
    // Flags of 0 create the attribute or replace it, so setting it twice succeeds.
    return setxattr(path, name, value, size, 0);
#endif
}

ssize_t getAttribute(const char* path, const char* name, char* value, size_t size) {
#if defined(__APPLE__)
    return getxattr(path, name, value, size, 0, 0);
#else
    return getxattr(path, name, value, size);
#endif
}

#if defined(__APPLE__)
constexpr int noAttribute = ENOATTR;
#else
constexpr int noAttribute = ENODATA;
#endif

} // namespace

const char* XattrExtensionFlag::attributeName() {
    return "user.pelorin.hidden-extension";
}

void XattrExtensionFlag::set(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (setAttribute(native.constData(), attributeName(), "1", 1) != 0)
        throwSystemError(errno);
}

std::optional<bool> XattrExtensionFlag::read(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    char value[8] = {};
    // A value longer than the buffer fails with ERANGE and so throws instead of reading as false.
    const ssize_t size = getAttribute(native.constData(), attributeName(), value, sizeof value);
    if (size < 0) {
        if (errno == noAttribute)
            return std::nullopt;
        throwSystemError(errno);
    }
    // The value has no terminator, so the size is compared too: an empty value, "0" or "10" gives
    // false.
    return size == 1 && value[0] == '1';
}

} // namespace pelorin
