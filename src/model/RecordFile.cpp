#include "RecordFile.h"

#include "AtomicFile.h"
#include "DiskSync.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelorin {
namespace {

struct Lines {
    QList<QByteArrayView> lines; // without their newlines; empty lines left out
    qsizetype count = 0;
};

Lines splitLines(const QByteArray& data) {
    Lines out;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        if (end > start)
            out.lines.append(QByteArrayView(data.constData() + start, end - start));
        start = end + 1;
    }
    out.count = out.lines.size();
    return out;
}

bool writeAll(int fd, const QByteArray& data) {
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// Whether the file ends in the middle of a line (a write cut short by a crash).
bool endsMidLine(int fd) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    return size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

} // namespace

RecordRead readRecord(const QString& path) {
    RecordRead read;
    QFile file(path);
    if (!file.exists())
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = file.errorString();
        return read;
    }
    const QByteArray data = file.readAll();
    const Lines split = splitLines(data);
    read.lines = split.count;
    // From the newest back, until the limit is reached; then put back in file order.
    for (qsizetype i = split.lines.size() - 1; i >= 0 && read.entries.size() < recordLimit; --i) {
        if (auto entry = decodeRecordLine(split.lines[i]))
            read.entries.append(std::move(*entry));
        else
            ++read.unreadable;
    }
    std::reverse(read.entries.begin(), read.entries.end());
    return read;
}

RecordFile::RecordFile(QString path)
    : path_(std::move(path)) {}

RecordRead RecordFile::load() {
    RecordRead read = readRecord(path_);
    if (!read.error)
        lines_ = read.lines;
    return read;
}

std::optional<QString> RecordFile::append(const RecordEntry& entry) {
    const int fd =
        ::open(QFile::encodeName(path_).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    QByteArray line = encodeRecordLine(entry);
    // A line cut short before stays one unreadable line instead of swallowing this one.
    if (endsMidLine(fd))
        line.prepend('\n');
    const bool written = writeAll(fd, line) && syncFileToDisk(fd);
    const int failure = errno;
    ::close(fd);
    if (!written)
        return qt_error_string(failure);
    if (lines_ && ++*lines_ > compactionThreshold())
        return compact();
    return std::nullopt;
}

// Keeps the newest recordLimit lines as they are, readable or not.
std::optional<QString> RecordFile::compact() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray data = file.readAll();
    file.close();
    const Lines split = splitLines(data);
    QByteArray kept;
    const qsizetype first = std::max<qsizetype>(0, split.lines.size() - recordLimit);
    for (qsizetype i = first; i < split.lines.size(); ++i) {
        kept += split.lines[i];
        kept += '\n';
    }
    QString error;
    if (!writeFileAtomically(path_, kept, &error))
        return error;
    lines_ = split.lines.size() - first;
    return std::nullopt;
}

} // namespace pelorin
