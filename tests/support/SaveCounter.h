#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstring>
#include <unistd.h>
#if !defined(__APPLE__)
#include <sys/inotify.h>
#endif

// Counts the times a file was replaced by renaming a new copy over it (each atomic save
// does that once), from construction to each call of count(). The renames are counted by their
// sources, the save's uniquely named temporaries, because the kernel merges repeated identical
// events on the target's name.
#if defined(__APPLE__)
// macOS tells a watcher only that a folder changed, merging repeated changes, never which names
// were renamed: saves cannot be counted exactly there, and the tests that count them skip.
class SaveCounter {
public:
    static constexpr bool available = false;
    static constexpr const char* unavailable =
        "saves are counted by their renames, which only Linux's inotify reports one by one";
    explicit SaveCounter(const QString&) {}
    int count() { return -1; }
};
#else
class SaveCounter {
public:
    static constexpr bool available = true;
    static constexpr const char* unavailable = "";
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
#endif
