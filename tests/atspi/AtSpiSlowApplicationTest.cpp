#include "AtSpiFixture.h"

namespace {

// The first element of this role, breadth first from `root`.
ax::Element findRole(ax::Platform& platform, const ax::Element& root, const QString& role) {
    std::vector<ax::Element> work{root};
    for (std::size_t i = 0; i < work.size() && i < 200; ++i) {
        const auto readings =
            platform.copyMultipleAttributeValues(work[i], {"AXRole", "AXChildren"});
        if (const auto* found = ax::get<QString>(readings[0].value); found && *found == role)
            return work[i];
        if (const auto* children = ax::get<std::vector<ax::Element>>(readings[1].value))
            work.insert(work.end(), children->begin(), children->end());
    }
    return {};
}

} // namespace

using AtSpiSlowApplication = AtSpiFixture;

// An application that answers one request at a time, 5 ms each: reading 300 rows together
// keeps no more requests out than it answers within the time-out, so every row reads as a
// single read of it does.
TEST_F(AtSpiSlowApplication, AtSpiPipelinedReadsPassWhereSingleReadsPass) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator({QStringLiteral("--items"), QStringLiteral("300"),
                                             QStringLiteral("--answer-ms"), QStringLiteral("5")}));
    const auto pids = atspi->runningApplications(sim::bundleID);
    ASSERT_FALSE(pids.empty());
    const ax::Element application = atspi->applicationElement(pids.front());
    atspi->setMessagingTimeout(application, 2.0);
    const ax::Element table = findRole(*atspi, application, QStringLiteral("AXTable"));
    ASSERT_FALSE(table.isNull());
    const ax::Reading rows = atspi->copyAttributeValue(table, QStringLiteral("AXRows"));
    ASSERT_EQ(rows.code, ax::success);
    const auto& list = std::get<std::vector<ax::Element>>(rows.value);
    ASSERT_GE(list.size(), 300u);

    const QStringList names{"AXRole", "AXChildren", "AXIdentifier", "AXTitle"};
    const auto together = atspi->copyMultipleAttributeValuesOfEach(list, names);
    for (std::size_t i = 0; i < list.size(); ++i)
        for (int k = 0; k < names.size(); ++k)
            ASSERT_NE(together[i][std::size_t(k)].code, ax::errorCannotComplete)
                << "row " << i << " " << names[k].toStdString();
    const auto alone = atspi->copyMultipleAttributeValues(list.back(), names);
    for (int k = 0; k < names.size(); ++k)
        EXPECT_EQ(together.back()[std::size_t(k)].code, alone[std::size_t(k)].code);
}
