/*
 * Turns a line of text into calls on the simulator, the view, the answer delay or the manual
 * clock. run() picks the branch by the first field and, for most commands, the number of fields;
 * the reply stays "ok" unless a branch replaces it. The view is refreshed after failed commands
 * too.
 */
#include "SimCommands.h"

#include "SimOptions.h"

namespace simapp {
namespace {

const QString ok = QStringLiteral("ok");

QString error(const QString& why) {
    return QStringLiteral("error: ") + why;
}

} // namespace

QString SimCommands::run(const QString& line) {
    const QStringList fields = line.split(u'\t');
    const QString& name = fields.front();
    // value(1) gives an empty string when there is no second field, while fields.front() is valid
    // even for an empty line, as split() returns at least one field.
    const QString argument = fields.value(1);
    const bool hasArgument = fields.size() >= 2;
    QString reply = ok;
    if (name == QLatin1String("reset") && fields.size() == 1) {
        reset();
    } else if (name == QLatin1String("add")) {
        reply = add(fields);
    } else if (name == QLatin1String("remove") && hasArgument) {
        sim_.removeItem(argument);
    } else if (name == QLatin1String("title") && fields.size() == 3) {
        reply = retitle(argument, fields[2]);
    } else if (name == QLatin1String("team") && hasArgument) {
        sim_.switchTeam(argument);
    } else if (name == QLatin1String("alert") && hasArgument) {
        sim_.showAlert(argument);
    } else if (name == QLatin1String("download") && hasArgument) {
        sim_.setDownloadEnabled(argument != QLatin1String("0"));
    } else if (name == QLatin1String("documents-close")) {
        sim_.closeDocuments();
    } else if (name == QLatin1String("fault") && hasArgument) {
        if (!setFault(sim_.faults(), argument))
            reply = error(QStringLiteral("unknown fault or value: ") + argument);
    } else if (name == QLatin1String("window-open") && hasArgument) {
        view_.openWindow(argument);
    } else if (name == QLatin1String("window-close")) {
        view_.closeOtherWindows();
    } else if (name == QLatin1String("slow") && hasArgument) {
        // Text that is not a number reads as 0 and a negative number is raised to 0, so "slow"
        // with "abc" sets no delay.
        slow_.setMilliseconds(std::max(argument.toInt(), 0));
    } else if (name == QLatin1String("advance") && hasArgument && clock_) {
        // Without a manual clock clock_ is null, and "advance" falls through to the unknown
        // command reply.
        clock_->advance(std::max(argument.toDouble(), 0.0));
    } else {
        reply = error(QStringLiteral("unknown command: ") + line);
    }
    view_.refresh(); // the windows show the change before the reply goes out
    return reply;
}

QString SimCommands::add(const QStringList& fields) {
    // Seven fields are the command name and its six arguments.
    if (fields.size() != 7)
        return error(QStringLiteral("add takes ID TITLE DATE KIND EXTENSION SECONDS"));
    sim::Item item(fields[2], fields[3], fields[4]);
    item.identifier = fields[1];
    item.extension = fields[5];
    item.seconds = fields[6].toDouble();
    sim_.addItem(item);
    return ok;
}

QString SimCommands::retitle(const QString& identifier, const QString& title) {
    // Each item is a copy, so the new title takes effect only through changeItem(). Returning at
    // once also ends the walk before the changed list is read again.
    for (sim::Item item : sim_.items())
        if (item.identifier == identifier) {
            item.title = title;
            sim_.changeItem(identifier, item);
            return ok;
        }
    return error(QStringLiteral("no item ") + identifier);
}

void SimCommands::reset() {
    sim_.quit(); // drops the transfer, the sheets, the alerts and the document windows
    // The faults go before load() and launch(), so that the fresh start is built without them.
    sim_.faults() = {};
    sim_.load(sim::Library{});
    sim_.setDownloadEnabled(true);
    sim_.launch();
    view_.closeOtherWindows();
    slow_.setMilliseconds(0);
}

} // namespace simapp
