#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <unistd.h>

// CPU time of processes, read from /proc, to tell which process a figure's time went to: a
// wall-clock figure on a shared machine says little alone.
namespace proccpu {

// The fields of /proc/<pid>/stat after the command's closing parenthesis (the command may hold
// spaces): field 4 (the parent) is the second of them.
inline QList<QByteArray> statFields(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// User and system time of the process, all its threads, in milliseconds; 0 once it is gone.
inline double cpuMs(qint64 pid) {
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    return ticks * 1000 / double(sysconf(_SC_CLK_TCK));
}

// Every process below `pid`, children first found first.
inline QList<qint64> descendants(qint64 pid) {
    QList<qint64> found{pid};
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (qsizetype next = 0; next < found.size(); ++next)
        for (const QString& name : all) {
            bool number = false;
            const qint64 child = name.toLongLong(&number);
            const QList<QByteArray> fields = number ? statFields(child) : QList<QByteArray>{};
            if (fields.size() > 1 && fields[1].toLongLong() == found[next])
                found.append(child);
        }
    found.removeFirst();
    return found;
}

// Every process whose environment holds this entry ("NAME=value"): the services a bus started
// for us leave our process tree, but keep the environment they were started with.
inline QList<qint64> withEnvironment(const QByteArray& entry) {
    QList<qint64> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        QFile environ(QStringLiteral("/proc/%1/environ").arg(name));
        if (number && pid != getpid() && environ.open(QIODevice::ReadOnly) &&
            environ.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

// The CPU time of a set of processes, summed.
inline double cpuMs(const QList<qint64>& pids) {
    double sum = 0;
    for (const qint64 pid : pids)
        sum += cpuMs(pid);
    return sum;
}

} // namespace proccpu
