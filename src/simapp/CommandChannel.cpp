/*
 * The event loop drives this code: the notifier calls readInput() when standard input has data,
 * and each complete line goes to SimCommands, whose reply leaves through writeLine(). Press lines
 * from the view's signal share that output.
 */
#include "CommandChannel.h"

#include <cstdio>
#include <unistd.h>

namespace simapp {

CommandChannel::CommandChannel(SimCommands& commands, SimView& view)
    : commands_(commands)
    , notifier_(STDIN_FILENO, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &CommandChannel::readInput);
    connect(&view, &SimView::downloadPressed, this,
            [](const QStringList& selected, const QString& started) {
                writeLine((QStringList{QStringLiteral("press"), started} + selected).join(u'\t'));
            });
}

void CommandChannel::readInput() {
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) { // the test is gone: nothing more will come
        // At end of input the descriptor stays readable, so an enabled notifier would keep firing.
        notifier_.setEnabled(false);
        return;
    }
    pending_.append(buffer, got);
    // A read may end anywhere. From "reset\nadd" the first line runs and "add" waits for its rest.
    // Decoding whole lines keeps a UTF-8 character split between two reads intact.
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        writeLine(commands_.run(line));
    }
}

void CommandChannel::writeLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace simapp
