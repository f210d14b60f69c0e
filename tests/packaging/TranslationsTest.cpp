// The catalogues the Mac bundle ships in Contents/Resources/translations, chosen here by the
// same CMake function: Qt's Japanese texts, the Mac's application menu among them.
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(MacRunBundleTranslations, TheBundleShipsQtsJapaneseTexts) {
    const QStringList files =
        QString::fromUtf8(PELORIN_BUNDLE_TRANSLATIONS).split(u'|', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 2) << "qtbase_ja.qm and qtdeclarative_ja.qm";
    QTranslator base;
    ASSERT_TRUE(base.load(files.front())) << files.front().toStdString();
    EXPECT_EQ(base.translate("MAC_APPLICATION_MENU", "Quit %1"), "%1 を終了");
    EXPECT_EQ(base.translate("MAC_APPLICATION_MENU", "Hide %1"), "%1 を隠す");
    QTranslator declarative;
    EXPECT_TRUE(declarative.load(files.back())) << files.back().toStdString();
}

} // namespace
