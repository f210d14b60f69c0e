#include "DBusFileReveal.h"
#include "FakeServices.h"
#include "PrivateBus.h"
#include "RunFixture.h"
#include "SavedFileReveal.h"

#include <QSignalSpy>
#include <QUrl>

using namespace pelorin;
using namespace pelorin::desktop;

namespace {

// A run of the simulator in this process, whose saved items the rows then ask to see, over a
// session bus of the test's own.
class FileReveal : public RunFixture {
protected:
    PrivateBus bus;
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    QList<QUrl> foldersOpened;

    void SetUp() override {
        if (!bus.started())
            GTEST_SKIP() << bus.why().toStdString();
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
        ASSERT_TRUE(services.isConnected() && client.isConnected());
        RunFixture::SetUp();
    }

    std::unique_ptr<DBusFileReveal> port() {
        return std::make_unique<DBusFileReveal>(
            client, [this](const QUrl& folder) { foldersOpened << folder; });
    }

    // Two items saved; their ids.
    QStringList saveTwo() {
        const QStringList ids = addItems(2);
        load();
        for (const QString& id : ids)
            model->select(id, true);
        model->start();
        runToEnd();
        EXPECT_EQ(statuses(), QStringList(2, status::finished));
        return ids;
    }
};

TEST_F(FileReveal, TheFileManagerIsAskedToShowTheSavedFileAndAMissingOneOpensNothing) {
    FakeFileManager manager(services);
    const QStringList ids = saveTwo();
    SavedRecord& record = model.get()->record();
    const QString path = record.saved(ids[0]).path;
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();

    SavedFileReveal reveal(record, port());
    reveal.reveal(ids[0]);
    ASSERT_TRUE(eventually([&] { return manager.shown.size() == 1; }));
    // A URI, as the interface takes them: "Match 1.mov" with its space encoded.
    EXPECT_EQ(manager.shown[0].join(u'|').toStdString(),
              QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString());
    EXPECT_TRUE(manager.shown[0].value(0).contains(QStringLiteral("%20"))) << path.toStdString();
    EXPECT_FALSE(record.saved(ids[0]).missing);

    // The second item's file is gone: the row is told so, and nothing is shown or opened.
    const QString second = record.saved(ids[1]).path;
    ASSERT_TRUE(QFile::remove(second));
    QSignalSpy changed(&record, &SavedRecord::changed);
    reveal.reveal(ids[1]);
    EXPECT_TRUE(record.saved(ids[1]).missing);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(eventually([&] { return manager.shown.size() > 1; }, 300));
    EXPECT_TRUE(foldersOpened.isEmpty());

    // Put back, it is shown again.
    QFile(second).open(QIODevice::WriteOnly);
    reveal.reveal(ids[1]);
    EXPECT_FALSE(record.saved(ids[1]).missing);
    ASSERT_TRUE(eventually([&] { return manager.shown.size() == 2; }));
}

// No file manager on the bus: the file's folder is opened instead.
TEST_F(FileReveal, WithoutAFileManagerTheFolderOpens) {
    const QStringList ids = saveTwo();
    const QString path = model.get()->record().saved(ids[0]).path;
    SavedFileReveal reveal(model.get()->record(), port());
    reveal.reveal(ids[0]);
    ASSERT_TRUE(eventually([&] { return foldersOpened.size() == 1; }));
    EXPECT_EQ(foldersOpened[0], QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace
