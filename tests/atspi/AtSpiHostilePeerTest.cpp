// The accessibility bus carries another program's answers: a fake application on a private bus
// answers from a table, hostile answers included, and every port call gives an error code.
#include "EventWait.h"
#include "ExtensionHider.h"
#include "FakeApplication.h"
#include "PrivateBus.h"
#include "QueueModelProbe.h"
#include "SCUI.h"
#include "atspi/AtSpiElement.h"
#include "atspi/AtSpiPlatform.h"
#include "atspi/InFlightWindow.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint roleApplication = 75, roleFrame = 23, rolePushButton = 43, roleTable = 55,
               roleTableRow = 90;
constexpr quint64 stateActive = 1ull << 1, stateDefunct = 1ull << 6, stateEnabled = 1ull << 8,
                  stateSelected = 1ull << 23, stateVisible = 1ull << 30;

const QString appName = QStringLiteral("org.example.Hostile");

QDBusMessage error(const QDBusMessage& call, const char* name) {
    return call.createErrorReply(QString::fromLatin1(name), QStringLiteral("refused"));
}

} // namespace

class AtSpiHostilePeer : public ::testing::Test {
protected:
    std::unique_ptr<PrivateBus> bus;
    QByteArray savedAddress;
    QDBusConnection peer{QString()};
    std::unique_ptr<FakeApplication> app;
    std::unique_ptr<ax::AtSpiPlatform> platform;
    const std::int32_t pid = std::int32_t(::getpid()); // the fake answers from this process

    void SetUp() override {
        bus = std::make_unique<PrivateBus>();
        if (!bus->started())
            GTEST_SKIP() << "no private bus: " << bus->why().toStdString();
        savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        peer = bus->connect(QStringLiteral("peer"));
        ASSERT_TRUE(peer.registerService(QStringLiteral("org.a11y.Bus")));
        ASSERT_TRUE(peer.registerService(QStringLiteral("org.a11y.atspi.Registry")));
        app = std::make_unique<FakeApplication>();
        app->setAccessibilityBus(bus->address()); // one bus serves as both
        app->setRegistered({{peer.baseService(), QStringLiteral("/app")}});
        buildTree(*app, appName);
        app->serve(peer);
        platform = std::make_unique<ax::AtSpiPlatform>();
        platform->setMessagingTimeout({}, 5.0);
    }

    void TearDown() override {
        platform.reset();
        app.reset();
        bus.reset();
        if (!savedAddress.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    }

    static void buildTree(FakeApplication& fake, const QString& name) {
        fake.setObject(QStringLiteral("/app"),
                       {roleApplication, name, {}, {QStringLiteral("/app/window")}, 0, {}});
        fake.setObject(QStringLiteral("/app/window"),
                       {roleFrame,
                        QStringLiteral("Main"),
                        {},
                        {QStringLiteral("/app/window/button"), QStringLiteral("/app/window/table")},
                        stateVisible | stateEnabled | stateActive,
                        {}});
        fake.setObject(QStringLiteral("/app/window/button"), {rolePushButton,
                                                              QStringLiteral("Go"),
                                                              QStringLiteral("go"),
                                                              {},
                                                              stateVisible | stateEnabled,
                                                              {QStringLiteral("Press")}});
        fake.setObject(QStringLiteral("/app/window/table"),
                       {roleTable, {}, {}, {QStringLiteral("/app/window/table/row")}, 0, {}});
        fake.setObject(QStringLiteral("/app/window/table/row"),
                       {roleTableRow, {}, {}, {}, stateSelected, {}});
    }

    ax::Element application() { return platform->applicationElement(pid); }

    // The element of the fake's object at `path`, found by walking the children.
    ax::Element element(const QString& path) {
        std::vector<ax::Element> work{application()};
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (ax::atspi::refOf(platform.get(), work[i]).path == path)
                return work[i];
            const ax::Reading children = platform->copyAttributeValue(work[i], "AXChildren");
            if (const auto* list = ax::get<std::vector<ax::Element>>(children.value))
                work.insert(work.end(), list->begin(), list->end());
        }
        return {};
    }

    ax::ErrorCode read(const QString& path, const QString& attribute) {
        return platform->copyAttributeValue(element(path), attribute).code;
    }
};

namespace {

struct Case {
    const char* name;
    QString path;   // the object whose answer is replaced
    QString member; // method, or "Get.<property>"
    FakeApplication::Answer answer;
    QString operation; // an attribute, or "press"
    ax::ErrorCode expected;
    double timeout = 5; // a million children take a while to send on a busy machine
};

QDBusMessage empty(const QDBusMessage& call) {
    return call.createReply();
}

std::vector<Case> cases() {
    const QString window = QStringLiteral("/app/window");
    const QString button = QStringLiteral("/app/window/button");
    const QString table = QStringLiteral("/app/window/table");
    const auto children = [](int count) {
        return [count](const QDBusMessage& call) {
            return fake::children(call, QList<std::pair<QString, QString>>(
                                            count, {QStringLiteral(":1.9"), QStringLiteral("/c")}));
        };
    };
    return {
        {"children, empty body", window, "GetChildren", empty, "AXChildren", ax::errorFailure},
        {"children, a(ss)", window, "GetChildren",
         [](const QDBusMessage& c) { return fake::pairsOfStrings(c, 2); }, "AXChildren",
         ax::errorFailure},
        {"children, a string", window, "GetChildren",
         [](const QDBusMessage& c) { return c.createReply(QStringLiteral("/app")); }, "AXChildren",
         ax::errorFailure},
        {"children, a million", window, "GetChildren", children(1000000), "AXChildren",
         ax::errorFailure, 60},
        {"children, a million under the windows", "/app", "GetChildren", children(1000000),
         "AXWindows", ax::errorFailure, 60},
        {"children, a bus name with a slash", window, "GetChildren",
         [](const QDBusMessage& c) {
             return fake::children(c, {{QStringLiteral(":1.9/x"), QStringLiteral("/c")}});
         },
         "AXChildren", ax::errorFailure},
        {"children, an unknown error", window, "GetChildren",
         [](const QDBusMessage& c) { return error(c, "org.example.Error.Weird"); }, "AXChildren",
         ax::errorFailure},
        {"role, empty body", button, "GetRole", empty, "AXRole", ax::errorFailure},
        {"role, a string", button, "GetRole",
         [](const QDBusMessage& c) { return c.createReply(QStringLiteral("push button")); },
         "AXRole", ax::errorFailure},
        {"role, signed", button, "GetRole",
         [](const QDBusMessage& c) { return c.createReply(int(43)); }, "AXRole", ax::errorFailure},
        {"role, two values", button, "GetRole",
         [](const QDBusMessage& c) {
             return c.createReply(QVariantList{uint(43), uint(1)});
         },
         "AXRole", ax::errorFailure},
        {"name, empty body", button, "Get.Name", empty, "AXTitle", ax::errorFailure},
        {"name, not in a variant", button, "Get.Name",
         [](const QDBusMessage& c) { return c.createReply(QStringLiteral("Go")); }, "AXTitle",
         ax::errorFailure},
        {"name, a number in the variant", button, "Get.Name",
         [](const QDBusMessage& c) { return fake::variant(c, 7); }, "AXTitle", ax::errorFailure},
        {"name, an object path in the variant", button, "Get.Name",
         [](const QDBusMessage& c) {
             return fake::variant(c, QVariant::fromValue(QDBusObjectPath("/x")));
         },
         "AXTitle", ax::errorFailure},
        {"name, an unknown error", button, "Get.Name",
         [](const QDBusMessage& c) { return error(c, "org.example.Error.Weird"); }, "AXTitle",
         ax::errorFailure},
        {"description, a variant in the variant", button, "Get.Description",
         [](const QDBusMessage& c) {
             return fake::variant(c, QVariant::fromValue(QDBusVariant(QStringLiteral("go"))));
         },
         "AXDescription", ax::errorFailure},
        {"states, empty body", button, "GetState", empty, "AXEnabled", ax::errorFailure},
        {"states, one word", button, "GetState",
         [](const QDBusMessage& c) { return fake::words(c, {uint(stateEnabled)}); }, "AXEnabled",
         ax::errorFailure},
        {"states of a row, a string", QStringLiteral("/app/window/table/row"), "GetState",
         [](const QDBusMessage& c) { return c.createReply(QStringLiteral("selected")); },
         "AXSelectedRows", ax::errorFailure},
        {"actions, empty body", button, "GetActions", empty, "press", ax::errorFailure},
        {"actions, a(ss)", button, "GetActions",
         [](const QDBusMessage& c) { return fake::pairsOfStrings(c, 1); }, "press",
         ax::errorFailure},
        {"actions, a list of strings", button, "GetActions",
         [](const QDBusMessage& c) { return c.createReply(QStringList{"Press"}); }, "press",
         ax::errorFailure},
        {"actions, an unknown error", button, "GetActions",
         [](const QDBusMessage& c) { return error(c, "org.example.Error.Weird"); }, "press",
         ax::errorFailure},
        {"action done, empty body", button, "DoAction", empty, "press", ax::errorFailure},
        {"action done, a string", button, "DoAction",
         [](const QDBusMessage& c) { return c.createReply(QStringLiteral("yes")); }, "press",
         ax::errorFailure},
        {"action done, refused", button, "DoAction",
         [](const QDBusMessage& c) { return c.createReply(false); }, "press",
         ax::errorCannotComplete},
        {"sheets, a role of the wrong type", QStringLiteral("/app/window/table"), "GetRole",
         [](const QDBusMessage& c) { return c.createReply(QStringLiteral("dialog")); }, "AXSheets",
         ax::errorFailure},
        {"document, a number for the file", button, "Get.Description",
         [](const QDBusMessage& c) { return fake::variant(c, 3.5); }, "AXDocument",
         ax::errorFailure},
    };
}

// Where each operation is asked: the object the attribute belongs to.
QString subjectOf(const Case& c) {
    if (c.operation == QLatin1String("AXWindows"))
        return QStringLiteral("/app");
    if (c.operation == QLatin1String("AXSheets") || c.operation == QLatin1String("AXDocument"))
        return QStringLiteral("/app/window");
    if (c.operation == QLatin1String("AXSelectedRows"))
        return QStringLiteral("/app/window/table");
    return c.path;
}

} // namespace

// How many requests the pipelined reads keep out, answer by answer: a reply slower than a
// quarter of the time-out halves the window, a quicker one grows it by one, a lost one drops it
// to one; it stays between 1 and the largest.
TEST(AtSpiInFlightWindow, FollowsThePaceOfTheAnswers) {
    const int timeout = 2000;
    const struct {
        const char* name;
        std::vector<int> latencies; // -1: no answer in time
        int size;
    } cases[] = {
        {"a quick answer", {100}, ax::atspi::InFlightWindow::initial + 1},
        {"exactly a quarter", {500}, ax::atspi::InFlightWindow::initial + 1},
        {"a slow answer", {501}, ax::atspi::InFlightWindow::initial / 2},
        {"two slow answers", {1900, 1900}, ax::atspi::InFlightWindow::initial / 4},
        {"slow answers for long", std::vector<int>(20, 1500), 1},
        {"lost, then quick", {-1, 10, 10}, 3},
        {"quick answers for long", std::vector<int>(1000, 1), ax::atspi::InFlightWindow::largest},
    };
    for (const auto& c : cases) {
        ax::atspi::InFlightWindow window;
        for (const int latency : c.latencies) {
            if (latency < 0)
                window.timedOut();
            else
                window.answered(latency, timeout);
        }
        EXPECT_EQ(window.size(), c.size) << c.name;
    }
}

TEST_F(AtSpiHostilePeer, EveryUnexpectedReplyIsAnErrorCode) {
    ASSERT_EQ(platform->runningApplications(appName), std::vector<std::int32_t>{pid});
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ax::Element subject = element(subjectOf(c));
        ASSERT_FALSE(ax::atspi::refOf(platform.get(), subject).isNull());
        app->answer(c.path, c.member, c.answer);
        platform->setMessagingTimeout({}, c.timeout);
        const ax::ErrorCode code = c.operation == QLatin1String("press")
                                       ? platform->performAction(subject, QStringLiteral("AXPress"))
                                       : platform->copyAttributeValue(subject, c.operation).code;
        EXPECT_EQ(code, c.expected);
        app->clearAnswers();
    }
    // The same requests answered as they should be.
    EXPECT_EQ(platform->performAction(element("/app/window/button"), "AXPress"), ax::success);
    const ax::Reading title =
        platform->copyAttributeValue(element("/app/window/button"), "AXTitle");
    EXPECT_EQ(title.code, ax::success);
    EXPECT_EQ(read("/app/window/table", "AXSelectedRows"), ax::success);
    EXPECT_EQ(read("/app", "AXWindows"), ax::success);
}

// A reply that comes after the time-out is a time-out, and does not answer the next request.
TEST_F(AtSpiHostilePeer, ReplyAfterTheTimeOutIsATimeOut) {
    const ax::Element button = element("/app/window/button");
    platform->setMessagingTimeout({}, 0.5);
    app->answer(
        "/app/window/button", "Get.Name",
        [](const QDBusMessage& c) { return fake::variant(c, QStringLiteral("Late")); }, 1500);
    EXPECT_EQ(platform->copyAttributeValue(button, "AXTitle").code, ax::errorCannotComplete);
    app->answer(
        "/app/window/button", "DoAction", [](const QDBusMessage& c) { return c.createReply(true); },
        1500);
    EXPECT_EQ(platform->performAction(button, "AXPress"), ax::errorCannotComplete);
    app->clearAnswers();
    platform->setMessagingTimeout({}, 5.0);
    const ax::Reading title = platform->copyAttributeValue(button, "AXTitle");
    ASSERT_EQ(title.code, ax::success);
    EXPECT_EQ(*ax::get<QString>(title.value), QStringLiteral("Go"));
}

// Attributes read in two or three rounds, and pressing, share one deadline: two rounds of
// 600 ms each do not fit one time-out of a second.
TEST_F(AtSpiHostilePeer, OnePortCallTakesAtMostOneTimeOut) {
    struct Rounds {
        const char* name;
        QString subject, operation;
        std::vector<std::pair<QString, QString>> slow; // (path, member) answered 600 ms late
    };
    const QString window = QStringLiteral("/app/window");
    const QString button = QStringLiteral("/app/window/button");
    const QString table = QStringLiteral("/app/window/table");
    const std::vector<Rounds> rounds{
        {"windows", "/app", "AXWindows", {{"/app", "GetChildren"}, {window, "GetState"}}},
        {"main window", "/app", "AXMainWindow", {{"/app", "GetChildren"}, {window, "GetState"}}},
        {"sheets", window, "AXSheets", {{window, "GetChildren"}, {button, "GetRole"}}},
        {"document", window, "AXDocument", {{window, "GetChildren"}, {button, "Get.Description"}}},
        {"selected rows",
         table,
         "AXSelectedRows",
         {{table, "GetChildren"}, {table + "/row", "GetState"}}},
        {"press", button, "press", {{button, "GetActions"}, {button, "DoAction"}}},
    };
    for (const Rounds& r : rounds) {
        SCOPED_TRACE(r.name);
        const ax::Element subject = element(r.subject);
        platform->setMessagingTimeout({}, 1.0);
        for (const auto& [path, member] : r.slow)
            app->answer(path, member, {}, 600);
        const ax::ErrorCode code = r.operation == QLatin1String("press")
                                       ? platform->performAction(subject, "AXPress")
                                       : platform->copyAttributeValue(subject, r.operation).code;
        EXPECT_EQ(code, ax::errorCannotComplete);
        app->clearAnswers();
        platform->setMessagingTimeout({}, 5.0);
    }
}

// Connecting counts against the call's time-out: a launcher and a registry that each answer
// within it, but not both, time the call out; the connection is made for the next one.
TEST_F(AtSpiHostilePeer, ConnectingIsBoundedByTheTimeOut) {
    platform = std::make_unique<ax::AtSpiPlatform>(); // not connected yet
    platform->setMessagingTimeout({}, 0.6);
    app->answer("/org/a11y/bus", "GetAddress", {}, 400);
    app->answer("/org/a11y/atspi/accessible/root", "GetChildren", {}, 400);
    EXPECT_TRUE(platform->runningApplications(appName).empty());
    app->clearAnswers();
    EXPECT_EQ(platform->runningApplications(appName), std::vector<std::int32_t>{pid});
}

// An object that went away answers no request, or only says it is defunct: every attribute
// reads "invalid element". A live object that lacks one property still reads "unsupported".
TEST_F(AtSpiHostilePeer, VanishedObjectIsInvalidForEveryAttribute) {
    const QStringList attributes{"AXRole",        "AXTitle",   "AXValue",   "AXIdentifier",
                                 "AXDescription", "AXEnabled", "AXChildren"};
    const QString button = QStringLiteral("/app/window/button");
    const ax::Element gone = element(button);
    const auto unknownMethod = [](const QDBusMessage& c) {
        return error(c, "org.freedesktop.DBus.Error.UnknownMethod");
    };

    for (const char* member :
         {"GetRole", "GetChildren", "Get.ChildCount", "GetState", "Get.Name", "Get.Description"})
        app->answer(button, member, unknownMethod);
    for (const QString& attribute : attributes)
        EXPECT_EQ(platform->copyAttributeValue(gone, attribute).code, ax::errorInvalidElement)
            << "refusing everything: " << attribute.toStdString();
    const auto together = platform->copyMultipleAttributeValuesOfEach({gone}, attributes);
    for (const ax::Reading& reading : together.front())
        EXPECT_EQ(reading.code, ax::errorInvalidElement);

    app->clearAnswers();
    for (const char* member :
         {"GetRole", "GetChildren", "Get.ChildCount", "Get.Name", "Get.Description"})
        app->answer(button, member, unknownMethod);
    app->answer(button, "GetState", [](const QDBusMessage& c) {
        return fake::words(c, {uint(stateDefunct), 0});
    });
    for (const QString& attribute : attributes)
        EXPECT_EQ(platform->copyAttributeValue(gone, attribute).code, ax::errorInvalidElement)
            << "defunct: " << attribute.toStdString();

    app->clearAnswers();
    app->answer(button, "Get.Description", [](const QDBusMessage& c) {
        return error(c, "org.freedesktop.DBus.Error.UnknownProperty");
    });
    EXPECT_EQ(platform->copyAttributeValue(gone, "AXDescription").code,
              ax::errorAttributeUnsupported);
    EXPECT_EQ(platform->copyAttributeValue(gone, "AXTitle").code, ax::success);
}

// Two registered applications of one process: the element is the one whose name matched.
TEST_F(AtSpiHostilePeer, ApplicationElementIsTheEntryThatMatched) {
    QDBusConnection otherConnection = bus->connect(QStringLiteral("other"));
    FakeApplication other;
    buildTree(other, QStringLiteral("org.example.Other"));
    other.serve(otherConnection);
    app->setRegistered({{otherConnection.baseService(), QStringLiteral("/app")},
                        {peer.baseService(), QStringLiteral("/app")}});
    ASSERT_EQ(platform->runningApplications(appName), std::vector<std::int32_t>{pid});
    const ax::Reading title = platform->copyAttributeValue(application(), "AXTitle");
    ASSERT_EQ(title.code, ax::success);
    EXPECT_EQ(*ax::get<QString>(title.value), appName);
    platform.reset();
}

// Unique names start again on a new accessibility bus: names learnt on the old one are
// forgotten when the connection is made again.
TEST_F(AtSpiHostilePeer, NamesAreAskedAgainAfterTheBusReconnects) {
    const auto accessibilityBus = [&](FakeApplication& fake, const QString& name) {
        auto a11y = std::make_unique<PrivateBus>();
        QDBusConnection connection = a11y->connect(QStringLiteral("a11y"));
        connection.registerService(QStringLiteral("org.a11y.atspi.Registry"));
        buildTree(fake, name);
        fake.setRegistered({{connection.baseService(), QStringLiteral("/app")}});
        fake.serve(connection);
        app->setAccessibilityBus(a11y->address());
        return std::pair{std::move(a11y), connection.baseService()};
    };
    FakeApplication before, after;
    auto [first, firstName] = accessibilityBus(before, QStringLiteral("org.example.Other"));
    EXPECT_TRUE(platform->runningApplications(appName).empty());
    first.reset(); // the accessibility bus goes away, and another starts
    auto [second, secondName] = accessibilityBus(after, appName);
    ASSERT_EQ(secondName, firstName) << "the test needs the same unique name on both buses";
    EXPECT_TRUE(eventually([&] { return !platform->runningApplications(appName).empty(); }));
    platform.reset();
}

namespace {

// `count` push buttons under `parent`, each answering its role `lateMs` late (one request after
// another is answered at once: the application answers them together).
QStringList slowButtons(FakeApplication& fake, const QString& parent, int count, int lateMs,
                        std::atomic<int>* asked = nullptr) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = parent + QStringLiteral("/slow") + QString::number(i);
        fake.setObject(path, {rolePushButton, QStringLiteral("B"), {}, {}, stateVisible, {}});
        fake.answer(
            path, "GetRole",
            [asked](const QDBusMessage& c) {
                if (asked)
                    ++*asked;
                return c.createReply(uint(rolePushButton));
            },
            lateMs);
        paths.append(path);
    }
    return paths;
}

double secondsSince(const QElapsedTimer& timer) {
    return double(timer.elapsed()) / 1000;
}

} // namespace

// An application that answers every request in time but slowly: the batch ends by its budget,
// however many elements it has, and what was not heard by then is a time-out. The budget covers
// the batch's second round too (the states of the elements whose answers said they may be gone):
// slow in both rounds, the batch still ends by it.
TEST_F(AtSpiHostilePeer, BoundedSlowBatchEndsWithinItsBudget) {
    constexpr double timeout = 0.5;
    const struct {
        const char* name;
        bool secondRound;
    } cases[] = {{"roles answered slowly", false},
                 {"roles refused slowly, then the states asked slowly", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->clearAnswers();
        const QStringList paths = slowButtons(*app, QStringLiteral("/app/window"), 160, 400);
        std::vector<ax::Element> buttons;
        for (const QString& path : paths) {
            buttons.push_back(ax::atspi::elementOf(platform.get(), {peer.baseService(), path}));
            if (!c.secondRound)
                continue;
            app->answer(
                path, "GetRole",
                [](const QDBusMessage& m) {
                    return error(m, "org.freedesktop.DBus.Error.UnknownMethod");
                },
                400);
            app->answer(
                path, "GetState",
                [](const QDBusMessage& m) {
                    return fake::words(m, {uint(stateVisible), 0});
                },
                400);
        }
        platform->setMessagingTimeout({}, timeout);
        QElapsedTimer timer;
        timer.start();
        const auto readings = platform->copyMultipleAttributeValuesOfEach(buttons, {"AXRole"});
        const double seconds = secondsSince(timer);
        const ax::ErrorCode heard = c.secondRound ? ax::errorAttributeUnsupported : ax::success;
        std::size_t answered = 0;
        for (const auto& reading : readings) {
            ASSERT_TRUE(reading.front().code == heard ||
                        reading.front().code == ax::errorCannotComplete)
                << reading.front().code;
            answered += reading.front().code == heard;
        }
        std::cout << c.name << ", 160 buttons, 400 ms late, 0.5 s time-out: " << seconds << " s, "
                  << answered << " answered\n";
        EXPECT_GT(answered, 0u);
        // Generous: only a batch that runs on past its budget fails (without it: about 39 s;
        // with a budget of its own for the second round, about twice the budget).
        EXPECT_LT(seconds, ax::callBudgetInTimeOuts * timeout + 3);
    }
}

// A load whose batch of roles is answered slowly: a halt, and quitting, end the call under way
// after the request in flight, within one time-out, not at the end of the batch.
class AtSpiHostilePeerLoad : public AtSpiHostilePeer {
protected:
    QTemporaryDir data;
    pelorin::SystemClock clock;
    pelorin::XattrExtensionFlag flag;
    std::unique_ptr<pelorin::QueueModel> model;
    std::atomic<int> asked{0};
    static constexpr double timeout = 2.0; // what the driver sets

    void SetUp() override {
        AtSpiHostilePeer::SetUp();
        if (IsSkipped())
            return;
        buildTree(*app, pelorin::SCUI::bundleID);
        app->answer("/org/a11y/bus", "Get.IsEnabled",
                    [](const QDBusMessage& c) { return fake::variant(c, true); });
        // 600 ms: in time, but slow enough that they are asked one at a time.
        QStringList children = slowButtons(*app, QStringLiteral("/app"), 200, 600, &asked);
        children.prepend(QStringLiteral("/app/window"));
        app->setObject(QStringLiteral("/app"),
                       {roleApplication, pelorin::SCUI::bundleID, {}, children, 0, {}});
        model = std::make_unique<pelorin::QueueModel>(pelorin::SCUI(*platform, flag), clock,
                                                      data.path());
    }

    void TearDown() override {
        model.reset();
        AtSpiHostilePeer::TearDown();
    }

    // A load under way, past its first requests in flight, into those asked one at a time.
    void loadUnderWay() {
        model->load();
        ASSERT_TRUE(pelorin::waitUntil(
            QStringLiteral("the slow roles to be asked"), [&] { return asked > 64; }, 20000));
        ASSERT_EQ(pendingDriverCalls(*model), 1);
    }
};

TEST_F(AtSpiHostilePeerLoad, BoundedHaltEndsTheCallWithinOneTimeOut) {
    loadUnderWay();
    QElapsedTimer timer;
    timer.start();
    model->stop();
    EXPECT_FALSE(model->loading());
    // Generous: only a call that runs on to the end of its batch fails (about 80 s without).
    EXPECT_TRUE(pelorin::waitUntil(
        QStringLiteral("the call under way to end"),
        [&] { return pendingDriverCalls(*model) == 0; }, int((timeout + 2) * 1000)));
    std::cout << "halt during a slow load: " << secondsSince(timer) << " s\n";
    // The port is not left cancelled: the next load asks again.
    const int before = asked;
    model->load();
    EXPECT_TRUE(pelorin::waitUntil(
        QStringLiteral("the next load to ask"), [&] { return asked > before; }, 20000));
}

TEST_F(AtSpiHostilePeerLoad, BoundedQuitEndsWithinOneTimeOutAndTheLastSave) {
    loadUnderWay();
    QElapsedTimer timer;
    timer.start();
    model.reset();
    const double seconds = secondsSince(timer);
    std::cout << "quit during a slow load: " << seconds << " s\n";
    EXPECT_LT(seconds, timeout + 2); // generous, as above
}
