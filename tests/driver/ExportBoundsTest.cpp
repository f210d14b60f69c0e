// The export's bounds against an application that shows huge texts or stops answering
// mid-walk: the file stays small, the walk ends in time, says why, and still replays.
#include "DriverFixture.h"
#include "Sportscode.h"
#include "ThroughPlatform.h"
#include "TreeExport.h"
#include "TreeReplay.h"

#include <QTemporaryDir>
#include <atomic>

namespace {

using drivertest::text;
using nlohmann::json;
using namespace pelorin;

constexpr double timeout = 2.0; // the driver's messaging time-out

// The application, until it freezes after `answered` requests: from then on every request
// answers errorCannotComplete after the time-out, on the clock. A batch of elements takes one
// time-out, as a backend that keeps its requests in flight together answers.
class FreezingPlatform final : public ax::Platform {
public:
    FreezingPlatform(ax::Platform& inner, ManualClock& clock, int answered)
        : inner_(inner)
        , clock_(clock)
        , left_(answered) {}

    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    void promptForTrust() override {}
    std::vector<std::int32_t> runningApplications(const QString& id) override {
        return inner_.runningApplications(id);
    }
    ax::Element applicationElement(std::int32_t pid) override {
        return inner_.applicationElement(pid);
    }
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override {
        return inner_.applicationVersion(pid, version);
    }
    void setMessagingTimeout(const ax::Element& e, double s) override {
        inner_.setMessagingTimeout(e, s);
    }
    ax::Reading copyAttributeValue(const ax::Element& e, const QString& a) override {
        return frozen() ? ax::Reading{ax::errorCannotComplete, {}}
                        : inner_.copyAttributeValue(e, a);
    }
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& e,
                                                         const QStringList& a) override {
        if (frozen())
            return std::vector<ax::Reading>(std::size_t(a.size()),
                                            ax::Reading{ax::errorCannotComplete, {}});
        return inner_.copyMultipleAttributeValues(e, a);
    }
    std::vector<std::vector<ax::Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<ax::Element>& elements,
                                      const QStringList& a) override {
        if (frozen())
            return std::vector<std::vector<ax::Reading>>(
                elements.size(),
                std::vector<ax::Reading>(std::size_t(a.size()),
                                         ax::Reading{ax::errorCannotComplete, {}}));
        return inner_.copyMultipleAttributeValuesOfEach(elements, a);
    }
    ax::ErrorCode copyAttributeNames(const ax::Element& e, QStringList& n) override {
        return frozen() ? ax::errorCannotComplete : inner_.copyAttributeNames(e, n);
    }
    ax::ErrorCode pid(const ax::Element& e, std::int32_t& p) override { return inner_.pid(e, p); }
    ax::ErrorCode setAttributeValue(const ax::Element&, const QString&, const ax::Value&) override {
        return ax::errorCannotComplete;
    }
    ax::ErrorCode performAction(const ax::Element&, const QString&) override {
        return ax::errorCannotComplete;
    }
    ax::ErrorCode copyActionNames(const ax::Element& e, QStringList& names) override {
        return frozen() ? ax::errorCannotComplete : inner_.copyActionNames(e, names);
    }
    void openAccessibilitySettings() override {}

private:
    // Counts a request; once frozen, it takes the time-out.
    bool frozen() {
        if (left_-- > 0)
            return false;
        clock_.advance(timeout);
        return true;
    }

    ax::Platform& inner_;
    ManualClock& clock_;
    std::atomic<int> left_;
};

// Frozen early or late in a walk of 300 document windows, the export ends within its bound
// plus one time-out, names the bound, and its file still replays.
TEST(ExportBounds, AFrozenApplicationEndsTheWalkInTime) {
    for (const int answered : {1, 4, 40, 400}) {
        SCOPED_TRACE(answered);
        ManualClock clock;
        QTemporaryDir downloads;
        sim::Sportscode app(clock, downloads.path());
        app.load(sim::demoLibrary());
        app.openDocuments(300);
        ThroughPlatform port(app);
        drivertest::FakeFlag flag;
        const ax::Element application = SCUI(port.platform(), flag).app();
        FreezingPlatform frozen(port.platform(), clock, answered);
        ExportOptions options;
        options.clock = &clock;
        const TimePoint began = clock.now();
        const json tree = json::parse(exportTree(frozen, application, options).dump());
        EXPECT_LE(secondsBetween(began, clock.now()), options.bounds.seconds + timeout);
        EXPECT_EQ(tree.at("truncated"), "seconds");
        ax::MemoryTree replayed;
        EXPECT_NO_THROW(replayTree(replayed, tree));
    }
}

class ExportTexts : public drivertest::DriverTest {};

// Each text is cut to its bound with its length noted, redacted or not; the texts of the whole
// file have a bound too, past which the walk stops and says so.
TEST_F(ExportTexts, EachTextAndTheWholeFileAreBounded) {
    const QString huge(1000000, u'長');
    for (int i = 0; i < 3; ++i)
        window({{"AXTitle", huge}, {"AXIdentifier", QString(200000, u'x')}});
    for (const bool redact : {true, false}) {
        SCOPED_TRACE(redact ? "redacted" : "as is");
        ThroughPlatform port(tree);
        ExportOptions options;
        options.redact = redact;
        const std::string file =
            exportTree(port.platform(), SCUI(port.platform(), flag).app(), options).dump();
        EXPECT_LT(file.size(), std::size_t(200000));
        EXPECT_NE(file.find("…［全1000000文字］"), std::string::npos);
        EXPECT_NE(file.find("…［全200000文字］"), std::string::npos);
    }

    for (int i = 0; i < 200; ++i)
        window({{"AXTitle", QString(4000, u'題')}});
    ThroughPlatform port(tree);
    ExportOptions options;
    options.bounds.bytes = 256 * 1024;
    const json cut =
        json::parse(exportTree(port.platform(), SCUI(port.platform(), flag).app(), options).dump());
    EXPECT_EQ(cut.at("truncated"), "bytes");
    // One element's texts at most past the bound.
    EXPECT_LT(cut.dump().size(), options.bounds.bytes + 64 * 1024);
    ax::MemoryTree replayed;
    EXPECT_NO_THROW(replayTree(replayed, cut));
}

} // namespace
