#pragma once

#include "CommandLine.h"
#include "SimFaults.h"
#include "SimLayout.h"
#include "SimLibrary.h"

#include <QStringList>
#include <optional>

namespace simapp {

// How the simulated application is started: its library, where it saves, its layout and
// its fault knobs, all from the command line (see usage()).
struct SimOptions {
    sim::Library library;
    QString downloadFolder;
    sim::Layout layout;
    sim::Faults faults;
    int answerDelayMs = 0;    // added to every accessibility request's answer
    int documents = 0;        // document windows open from the start
    bool commands = false;    // a test drives it through standard input and output
    bool manualClock = false; // its clock moves only when a command says so
};

// Sets one knob from "NAME=VALUE"; false when the name or the value is unknown.
bool setFault(sim::Faults& faults, const QString& knob);

// The options, or the text explaining what is wrong.
std::optional<SimOptions> parseOptions(const QStringList& arguments, QString& error);
QString usage();
// The options parseOptions() takes, for the first look at the command line.
pelorin::KnownOptions knownOptions();

} // namespace simapp
