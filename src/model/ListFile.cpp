/*
 * Reads the list file, sets it aside and saves it, handing system errors back as outcomes and
 * text. readList() loops over the injected open and read calls and leaves the sorting of errno to
 * failedRead(). moveAside() searches for a free time-stamped name, and saveList() makes the folder
 * before the atomic write.
 */
#include "ListFile.h"

#include "AtomicFile.h"
#include "SystemErrorText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace pelorin {
namespace {

QString located(const QString& path, const QString& error) {
    return path + QStringLiteral("：") + error;
}

// Only what is at the path says something lasting about the list: any other failure (no
// descriptor or memory left, a read error of the disk) leaves the file where it is.
ListRead failedRead(int error) {
    ListRead result;
    // The outcome stays at its default, absent, with no error text.
    if (error == ENOENT)
        return result;
    if (error == EACCES || error == EPERM)
        result.outcome = ListRead::Outcome::refused;
    else if (error == EISDIR)
        result.outcome = ListRead::Outcome::unreadable;
    else
        result.outcome = ListRead::Outcome::failed;
    result.error = systemErrorText(error);
    return result;
}

} // namespace

ReadCalls systemReadCalls() {
    return {
        [](const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); },
        [](int fd, char* buffer, unsigned long size) { return long(::read(fd, buffer, size)); }};
}

ListRead readList(const QString& path, const ReadCalls& calls) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = calls.open(name.constData());
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failedRead(errno);
    ListRead result{ListRead::Outcome::read, {}, {}};
    char buffer[65536];
    for (;;) {
        const long n = calls.read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Replaces the whole result, so bytes read before the error never pass as a complete
            // list. A folder opens read-only without error and fails only here, with EISDIR. errno
            // is taken before the close, which could change it.
            result = failedRead(errno);
            break;
        }
        result.data.append(buffer, n);
    }
    ::close(fd);
    return result;
}

std::optional<QString> moveAside(const QString& path, TimePoint when, QString* error) {
    const QFileInfo original(path);
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count())
            .toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // The stamp is local time to the second, so two files set aside within one second need the
    // number added below: queue.unreadable-STAMP.json, then queue.unreadable-STAMP-2.json.
    const QString stem =
        original.absolutePath() + "/" + original.completeBaseName() + ".unreadable-" + stamp;
    const QString extension = original.suffix().isEmpty() ? QString() : "." + original.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            stem + (n == 1 ? QString() : "-" + QString::number(n)) + extension;
        if (QFileInfo::exists(candidate))
            continue;
        // QFile::rename never replaces an existing file.
        QFile file(path);
        if (file.rename(candidate))
            return candidate;
        if (QFileInfo::exists(candidate))
            continue; // taken meanwhile
        // The name is still free, so the rename failed for another reason and a further number
        // would not help.
        if (error)
            *error = systemErrorText(file.errorString());
        return std::nullopt;
    }
    // Reached once the names numbered 1 to 999 are all taken.
    if (error)
        *error = systemErrorText(EEXIST);
    return std::nullopt;
}

std::optional<QString> saveList(const QString& path, const QByteArray& data) {
    const QString folder = QFileInfo(path).absolutePath();
    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), created);
    // A folder that already exists sets no error; a real failure names the folder, not the file.
    if (created)
        return located(folder, systemErrorText(created.value()));
    QString error;
    if (!writeFileAtomically(path, data, &error))
        return located(path, error);
    return std::nullopt;
}

} // namespace pelorin
