#pragma once

#include "Clock.h"
#include "SimView.h"
#include "SlowAnswers.h"
#include "Sportscode.h"

#include <QString>

namespace simapp {

// What a test may do to the running application from outside, one command a line, fields
// separated by tabs:
//   reset                                   a fresh start: no items, team "Team A", no faults,
//                                           Download enabled, no sheet, alert or extra window
//   add ID TITLE DATE KIND EXTENSION SECONDS an item at the end of the table
//   remove ID | title ID TITLE | team NAME   the library changes under the program
//   alert TEXT | download 0|1 | documents-close
//   fault NAME=VALUE                        a knob, as --fault sets it
//   window-open TITLE | window-close         another window appears, or they all go
//   slow MS                                 every accessibility request answered MS late
//   advance SECONDS                         the manual clock moves (with --manual-clock)
// Each gives one reply: "ok", or "error: " and why.
class SimCommands {
public:
    SimCommands(sim::Sportscode& sim, SimView& view, SlowAnswers& slow, pelorin::ManualClock* clock)
        : sim_(sim)
        , view_(view)
        , slow_(slow)
        , clock_(clock) {}

    QString run(const QString& line);

private:
    QString add(const QStringList& fields);
    QString retitle(const QString& identifier, const QString& title);
    void reset();

    sim::Sportscode& sim_;
    SimView& view_;
    SlowAnswers& slow_;
    pelorin::ManualClock* clock_;
};

} // namespace simapp
