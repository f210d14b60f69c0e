#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

// Counts the times a file was replaced by renaming a new copy over it (each atomic save
// does that once), from construction to each call of count(). The renames are counted by their
// sources, the save's uniquely named temporaries, because the kernel merges repeated identical
// events on the target's name.
class SaveCounter {
public:
    explicit SaveCounter(const QString& path)
        : prefix_("." + QFile::encodeName(QFileInfo(path).fileName()) + ".tmp-")
        , fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_MOVED_FROM);
    }
    ~SaveCounter() { ::close(fd_); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    int count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name).startsWith(prefix_))
                    ++count_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    QByteArray prefix_;
    int fd_;
    int count_ = 0;
};
