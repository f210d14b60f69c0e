/*
 * Runs a program as a child with its user folders moved into a temporary home, and gathers its
 * output so that a test can wait for a text to appear. Standard error is merged in, since Qt's log
 * normally goes there. Reading takes the data out of the process, so everything read is kept and
 * searched as a whole.
 */
#include "ProgramProcess.h"

#include <QDeadlineTimer>

ProgramProcess::ProgramProcess(const QString& program, const QTemporaryDir& home,
                               const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "pelorin.desktop.debug=true");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, arguments);
}

// Asks the program to end first and kills it if it is still there after 5 seconds.
ProgramProcess::~ProgramProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

QString ProgramProcess::output() {
    output_ += QString::fromLocal8Bit(process_.readAll());
    return output_;
}

bool ProgramProcess::waitFor(const QString& text, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!output().contains(text)) {
        // Reads once more, as the text may have arrived just before the end.
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return output().contains(text);
        process_.waitForReadyRead(100);
    }
    return true;
}

bool ProgramProcess::waitForExit(int ms) {
    const bool ended = process_.waitForFinished(ms);
    // Collects what the program wrote last.
    output();
    return ended;
}
