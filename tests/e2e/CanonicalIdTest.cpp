/*
 * Checks that items are recognized when the same text is spelled differently: ids with a composed
 * or decomposed accent, and titles whose slashes become colons in the file name. The tests write a
 * history file or add an item, then go through the model's normal load and run.
 */
#include "RunFixture.h"

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

using CanonicalIds = RunFixture;

// Saved ids in one spelling, Sportscode's in the other: the same items either way.
TEST_F(CanonicalIds, LookUpsAndTheMergeCompareIdsCanonically) {
    const struct {
        QString saved, read;
    } cases[] = {{u"libraryDataIndicator-Cafe\u0301"_s, u"libraryDataIndicator-Café"_s},
                 {u"libraryDataIndicator-Café"_s, u"libraryDataIndicator-Cafe\u0301"_s}};
    for (const auto& c : cases) {
        QFile file(model->historyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodeFilms({Film(c.saved, "Old", "", "", true, u"要確認"_s)}));
        file.close();
        // The model reads the history at its start, so the file must be written before this.
        restart();
        const QString added = app.addItem(simItem("New", "", "", "mov", 4, c.read));
        load();
        ASSERT_EQ(model->filmCount(), 1);
        EXPECT_TRUE(model->films()[0].selected) << c.saved.toStdString();
        EXPECT_EQ(model->films()[0].status, u"要確認"_s);

        model->status(c.saved, u"取得中"_s);
        EXPECT_EQ(model->films()[0].status, u"取得中"_s);
        // Leaves the library empty, so the next case again finds exactly one item.
        app.removeItem(added);
    }
}

TEST_F(CanonicalIds, ATitleWithSlashesIsFoundUnderTheNameStoredWithColons) {
    app.addItem(simItem("2024/04/06 vs A"));
    load();
    model->select(model->films()[0].id, true);
    model->start();
    runToEnd();
    EXPECT_EQ(model->films()[0].status, u"完了・拡張子非表示"_s) << model->message().toStdString();
}

} // namespace
