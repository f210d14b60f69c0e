// Presses that AppKit applications answer only after the messaging time-out, having performed
// them: Download, the progress sheet's open control and a document window's close button. The
// time-out's code on those means "sent, not confirmed", and the next reading decides.
#include "RunFixture.h"

#include <QRegularExpression>
#include <ostream>

using namespace pelorin;

namespace {

const QString pressFailed =
    QStringLiteral("Sportscodeのボタンを操作できませんでした。画面を確認してください。");
const QString alertShown =
    QStringLiteral("Sportscodeに確認画面が表示されています。内容を確認してください。");

// Longer than the driver's 2-second messaging time-out.
constexpr double late = 3;

struct Case {
    const char* what;
    std::function<void(sim::Sportscode&)> arrange;
    QString stop; // the run stops with this reason; empty: it ends done
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class MacRunLatePress : public RunFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(MacRunLatePress, TheNextReadingDecides) {
    const QStringList ids = addItems(2);
    load();
    model->setClosesDocuments(true);
    GetParam().arrange(app);
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    runToEnd();

    if (!GetParam().stop.isEmpty()) {
        EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByFault);
        EXPECT_EQ(model->message(), halted(GetParam().stop));
        EXPECT_EQ(statuses(), (QStringList{status::needsCheck, status::queued}));
        EXPECT_LE(app.downloadPresses().size(), 1u) << "nothing pressed after the stop";
        return;
    }
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::done) << model->message().toStdString();
    EXPECT_EQ(statuses(), QStringList(2, status::finished));
    EXPECT_EQ(app.savedFiles().size(), 2);
    for (const QString& path : app.savedFiles())
        EXPECT_EQ(XattrExtensionFlag().read(path), std::optional(true)) << path.toStdString();
    EXPECT_TRUE(app.elements(sim::Part::DocumentWindow).empty())
        << "each saved file's window closed";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, MacRunLatePress,
    ::testing::Values(
        // Performed, answered late: the sheet, the saved file, the closed window show it took.
        Case{"Download answered late",
             [](sim::Sportscode& a) { a.faults().downloadAnswerSeconds = late; },
             {}},
        Case{"open answered late",
             [](sim::Sportscode& a) { a.faults().openAnswerSeconds = late; },
             {}},
        Case{"close answered late",
             [](sim::Sportscode& a) { a.faults().closeAnswerSeconds = late; },
             {}},
        Case{"all three answered late",
             [](sim::Sportscode& a) {
                 a.faults().downloadAnswerSeconds = a.faults().openAnswerSeconds =
                     a.faults().closeAnswerSeconds = late;
             },
             {}},
        // The time-out's code and nothing done: no sheet appears, or it still offers open.
        Case{"Download timed out, not performed",
             [](sim::Sportscode& a) {
                 a.setActionError(sim::Part::DownloadButton, ax::errorCannotComplete);
             },
             pressFailed},
        Case{"open timed out, not performed",
             [](sim::Sportscode& a) {
                 a.setActionError(sim::Part::OpenButton, ax::errorCannotComplete);
             },
             pressFailed},
        // A download that fails at once shows its alert alone: the press took.
        Case{"Download answered late, its alert alone",
             [](sim::Sportscode& a) {
                 a.faults().downloadAnswerSeconds = late;
                 a.faults().alertAt = 0;
                 a.faults().alertAlone = true;
             },
             alertShown},
        // Every other code fails as before.
        Case{"Download failed",
             [](sim::Sportscode& a) {
                 a.setActionError(sim::Part::DownloadButton, ax::errorFailure);
             },
             pressFailed},
        Case{"open failed",
             [](sim::Sportscode& a) { a.setActionError(sim::Part::OpenButton, ax::errorFailure); },
             pressFailed}),
    [](const ::testing::TestParamInfo<Case>& instance) {
        QString name = QString::fromLatin1(instance.param.what);
        name.remove(QRegularExpression("[^A-Za-z]"));
        return name.toStdString();
    });

// The close button's failure never stops a run (the file is saved), so the driver's own answer
// shows the difference: a window gone after the time-out's code was closed, one still there
// was not.
TEST_F(RunFixture, MacRunLatePressCloseCountsWhenTheWindowIsGone) {
    const SCUI ui(port.platform(), flag);
    const SCUI::Elements before = ui.windows();
    app.openDocuments(1);
    const QUrl file = QUrl::fromLocalFile(app.savedFiles().back());

    app.setActionError(sim::Part::CloseButton, ax::errorCannotComplete);
    try {
        ui.closeNewDocument(file, before);
        ADD_FAILURE() << "a window still open was reported closed";
    } catch (const SCError& e) {
        EXPECT_EQ(e.message(), pressFailed);
    }
    ASSERT_EQ(app.elements(sim::Part::DocumentWindow).size(), 1u);

    app.setActionError(sim::Part::CloseButton, ax::success);
    app.faults().closeAnswerSeconds = late;
    EXPECT_TRUE(ui.closeNewDocument(file, before));
    EXPECT_TRUE(app.elements(sim::Part::DocumentWindow).empty());
}

} // namespace
