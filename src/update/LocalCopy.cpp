/*
 * Streams one regular file into the caller's device through a fixed buffer, throwing at the first
 * failure; chunks already written stay in the device.
 */
#include "LocalCopy.h"

#include "Descriptor.h"
#include "FetchCommon.h"
#include "FetchTexts.h"

#include <QFile>
#include <QIODevice>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Opened without blocking and checked before a byte is read: a pipe or a device is refused.
void copyLocalFile(const QString& path, Subject subject, qint64 maxBytes, QIODevice& out) {
    const FetchTexts& texts = fetchTexts(subject);
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        throw fetchError(texts.cannotRead + path + "（" + systemReason() + "）");
    struct stat status {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0)
        throw fetchError(texts.cannotRead + path + "（" + systemReason() + "）");
    if (!S_ISREG(status.st_mode))
        throw fetchError(texts.notRegular + path);
    std::array<char, fetchChunkSize> chunk;
    for (qint64 total = 0;;) {
        const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n == 0)
            return;
        if (n < 0) {
            // A signal arrived before any byte was read, so trying again loses nothing.
            if (errno != EINTR)
                throw fetchError(texts.cannotRead + path + "（" + systemReason() + "）");
            continue;
        }
        total += n;
        // Checked before writing: with a limit of 100000, the first chunk of 65536 is written, a
        // second full one makes 131072 and throws unwritten. Exactly maxBytes passes.
        if (total > maxBytes)
            throw fetchError(texts.tooLarge);
        if (out.write(chunk.data(), n) != n)
            throw fetchError(texts.cannotSave + out.errorString());
    }
}

} // namespace pelorin::update
