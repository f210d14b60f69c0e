/*
 * Checks the setting that closes the document window a download opened, and that the setting is
 * kept across restarts. The parameterized test does one run with the default setting to leave a
 * window open, then changes the setting and the close buttons' answer and runs two more items.
 * Files, statuses and remaining windows are then compared with the case.
 */
#include "RunFixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace pelorin;

namespace {

struct Case {
    const char* what;
    bool closes;
    ax::ErrorCode closeFault; // what the close buttons answer
    int windowsLeft;          // after the second run, the first run's window included
};

class CloseDocuments : public RunFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Ticks add to those already there. The run must end as done, so a case in which closing fails
    // also has to get through here.
    void run(const QStringList& ids) {
        for (const QString& id : ids)
            model->select(id, true);
        model->start();
        runToEnd();
        EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::done) << model->message().toStdString();
    }

    QStringList openDocuments() {
        QStringList titles;
        for (const ax::Element& window : app.elements(sim::Part::DocumentWindow)) {
            const ax::Value title = app.tree().peek(window, ax::attr::title);
            // A window whose title is missing or not a string is left out, so the count covers
            // titled windows only.
            if (const QString* text = ax::get<QString>(title))
                titles << *text;
        }
        return titles;
    }
};

// A window open before the run (here, the first item's) is never closed; a window that will not
// close leaves the item saved and the run going.
TEST_P(CloseDocuments, OnlyTheWindowAnItemOpenedIsClosed) {
    const QStringList ids = addItems(3);
    load();
    run({ids[0]});
    ASSERT_EQ(openDocuments(), QStringList{"Match 1.mov"});

    model->setClosesDocuments(GetParam().closes);
    app.setActionError(sim::Part::CloseButton, GetParam().closeFault);
    run({ids[1], ids[2]});

    // The same in all cases: a refused close costs neither the finished status nor the saved file.
    EXPECT_EQ(QStringList(3, status::finished), statuses());
    EXPECT_EQ(app.savedFiles().size(), 3);
    for (const QString& path : app.savedFiles())
        EXPECT_EQ(XattrExtensionFlag().read(path), std::optional(true)) << path.toStdString();
    // The first run leaves 1 window. With closing off or refused the second run adds 2, giving 3,
    // and with closing on it adds none.
    EXPECT_EQ(openDocuments().size(), GetParam().windowsLeft);
    EXPECT_TRUE(openDocuments().contains("Match 1.mov"));
}

INSTANTIATE_TEST_SUITE_P(Settings, CloseDocuments,
                         ::testing::Values(Case{"off", false, ax::success, 3},
                                           Case{"on", true, ax::success, 1},
                                           Case{"on, refused", true, ax::errorCannotComplete, 3}),
                         [](const ::testing::TestParamInfo<Case>& instance) {
                             // Test names may not hold spaces or commas, so only letters stay:
                             // "on, refused" becomes "onrefused".
                             QString name = QString::fromLatin1(instance.param.what);
                             name.remove(QRegularExpression("[^A-Za-z]"));
                             return name.toStdString();
                         });

TEST_F(RunFixture, TheClosingSettingIsOffByDefaultAndKeptAcrossRestarts) {
    EXPECT_FALSE(model->closesDocuments());
    QSignalSpy changed(model.get(), &QueueModel::closesDocumentsChanged);
    model->setClosesDocuments(true);
    EXPECT_EQ(changed.count(), 1);
    // The new model can know the setting only from what the old one stored. Turning it off is
    // checked the same way, since a stored false must also replace a stored true.
    restart();
    EXPECT_TRUE(model->closesDocuments());
    model->setClosesDocuments(false);
    restart();
    EXPECT_FALSE(model->closesDocuments());
}

} // namespace
