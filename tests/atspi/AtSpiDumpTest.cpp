/*
 * Walks the accessibility tree of the simulated application and prints one line per element,
 * indented by depth. It uses an explicit stack of elements with their depths in place of
 * recursion, and checks nothing about what it prints.
 */
#include "AtSpiFixture.h"

#include <QDebug>

// Prints the simulated application's tree as the port sees it (run by hand when the windows
// change: --gtest_also_run_disabled_tests --gtest_filter=*Dump*).
TEST_F(AtSpiFixture, DISABLED_AtSpiDumpTree) {
    // Extra arguments are split at spaces, so one argument cannot contain a space; an unset
    // variable gives none.
    launchSimulator(qEnvironmentVariable("SIM_ARGS").split(u' ', Qt::SkipEmptyParts));
    const auto pid = atspi->runningApplications(sim::bundleID).front();
    std::vector<std::pair<ax::Element, int>> work{{atspi->applicationElement(pid), 0}};
    while (!work.empty()) {
        auto [element, depth] = work.back();
        work.pop_back();
        const auto r = atspi->copyMultipleAttributeValues(
            element, {"AXRole", "AXTitle", "AXIdentifier", "AXValue", "AXEnabled"});
        auto text = [](const ax::Reading& x) {
            if (auto* s = ax::get<QString>(x.value))
                return *s;
            if (auto* d = ax::get<double>(x.value))
                return QString::number(*d);
            // Anything that is neither text nor a number, a missing value included, is shown as
            // its result code in brackets.
            return QStringLiteral("(%1)").arg(x.code);
        };
        qInfo().noquote() << QString(depth * 2, u' ') + text(r[0]) << text(r[1]) << text(r[2])
                          << text(r[3]) << text(r[4]) << element.key();
        auto children = atspi->copyAttributeValue(element, "AXChildren");
        // Pushed in reverse because the last one pushed is taken first: children A, B go in as B,
        // A, so A and everything below it are printed before B.
        if (auto* list = ax::get<std::vector<ax::Element>>(children.value))
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                work.emplace_back(*it, depth + 1);
    }
}
