#pragma once

#include "SimCommands.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

namespace simapp {

// Standard input and output as a test's line to the application: each command line read is
// carried out and answered with one line; each Download press the simulator records is told
// at once, as "press", the item it started (or nothing) and the selected rows, tab-separated.
// Output is flushed line by line, so a test that kills the application has read every press.
class CommandChannel final : public QObject {
public:
    CommandChannel(SimCommands& commands, SimView& view);

private:
    void readInput();
    static void writeLine(const QString& line);

    SimCommands& commands_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

} // namespace simapp
