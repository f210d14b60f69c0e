#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// The real program started as a process of its own: offscreen, with the user folders in
// `home`, and its desktop log (the raise, the first frame) on its output.
class ProgramProcess {
public:
    ProgramProcess(const QString& program, const QTemporaryDir& home,
                   const QStringList& arguments = {});
    ~ProgramProcess();

    // Waits until the output holds `text`; false when the process ended or the time ran out.
    bool waitFor(const QString& text, int ms = 60000);
    // Waits for the process to end by itself.
    bool waitForExit(int ms = 60000);
    QProcess& process() { return process_; }
    QString output();

private:
    QProcess process_;
    QString output_;
};
