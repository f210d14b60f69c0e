#pragma once

#include "SCUI.h"
#include "Sportscode.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace simtest {

using pelorin::Film;
using pelorin::SCError;
using pelorin::SCUI;
using sim::Item;
using sim::Part;

// The driver's failure text of a call, or "" when it succeeds.
template <class F> QString failureOf(F&& call) {
    try {
        call();
    } catch (const pelorin::Error& error) {
        return error.description();
    }
    return {};
}

// A running simulator on a manual clock, a driver speaking to it, and a download folder of
// the test's own.
class SimTest : public ::testing::Test {
public:
    explicit SimTest(sim::Layout layout = {})
        : sim(clock, folder.filePath(QStringLiteral("Downloads")), std::move(layout)) {}

    Item item(const QString& title, double seconds = 4) {
        Item made;
        made.title = title;
        made.date = QStringLiteral("2024/05/01");
        made.seconds = seconds;
        return made;
    }

    // The item's record as the driver reads it.
    Film film(const QString& title) {
        for (const Film& f : scui.snapshot().films)
            if (f.title == title)
                return f;
        ADD_FAILURE() << "no row titled " << title.toStdString();
        return {};
    }

    void startDownload(const QString& title) { scui.start(film(title), sim.team()); }

    // Starts the item and runs its transfer to a full bar.
    void downloadToFull(const QString& title, double seconds = 4) {
        startDownload(title);
        clock.advance(seconds);
    }

    // Presses the enabled open control of the progress sheet.
    void pressOpen() {
        const auto open = scui.progress().open;
        ASSERT_TRUE(open.has_value());
        scui.press(*open);
    }

    pelorin::ManualClock clock;
    QTemporaryDir folder;
    sim::Sportscode sim;
    pelorin::XattrExtensionFlag flag;
    SCUI scui{sim.platform(), flag};
};

} // namespace simtest
