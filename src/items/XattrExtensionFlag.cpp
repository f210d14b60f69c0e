#include "Error.h"
#include "ExtensionHider.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace pelorin {
namespace {

[[noreturn]] void throwSystemError(int error) {
    char buffer[256];
    const char* text = strerror_r(error, buffer, sizeof buffer);
    throw DomainError(QStringLiteral("POSIX"), error, QString::fromLocal8Bit(text));
}

} // namespace

const char* XattrExtensionFlag::attributeName() {
    return "user.pelorin.hidden-extension";
}

void XattrExtensionFlag::set(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (setxattr(native.constData(), attributeName(), "1", 1, 0) != 0)
        throwSystemError(errno);
}

std::optional<bool> XattrExtensionFlag::read(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    char value[8] = {};
    const ssize_t size = getxattr(native.constData(), attributeName(), value, sizeof value);
    if (size < 0) {
        if (errno == ENODATA)
            return std::nullopt;
        throwSystemError(errno);
    }
    return size == 1 && value[0] == '1';
}

} // namespace pelorin
