/*
 * Takes one process's figures from its /proc folder: memory and threads from a single reading of
 * the status text, descriptors by counting the entries of fd.
 */
#include "ProcessFigures.h"

#include <QDir>
#include <QFile>

namespace bench {
namespace {

// A "Name:   value kB" line of /proc/<pid>/status, as a number.
double statusField(const QByteArray& status, const QByteArray& name) {
    // The colon makes the whole name match; "VmRSS:   2048 kB" gives 2048, the unit being split
    // off.
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').front().toDouble();
    return 0;
}

} // namespace

ProcessFigures ProcessFigures::of(qint64 pid) {
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    QFile status(folder + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = status.readAll();
    ProcessFigures figures;
    figures.residentMB = statusField(text, "VmRSS") / 1024;
    figures.threads = int(statusField(text, "Threads"));
    // System keeps links to sockets and pipes, whose targets are no real paths, in the count.
    figures.descriptors = int(QDir(folder + QStringLiteral("/fd"))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                  .size());
    return figures;
}

} // namespace bench
