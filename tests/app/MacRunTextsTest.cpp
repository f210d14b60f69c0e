// What a Mac shows of Qt itself: its own texts in Japanese, as the rest of the window, and a
// Japanese font it has; and the window coming back at a click on the Dock icon.
#include "Engine.h"
#include "WindowActions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class MacRunQtTexts : public ::testing::Test {
protected:
    void TearDown() override {
        for (QTranslator* translator : installed) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    QList<QTranslator*> installed;
};

QString cancelButton() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// The Mac's application menu and the standard dialogs' buttons.
TEST_F(MacRunQtTexts, QtsOwnTextsAreJapanese) {
    ASSERT_EQ(cancelButton(), "Cancel") << "English until the translations are installed";
    installed = pelorin::installQtTranslations();
    EXPECT_EQ(installed.size(), 2) << "qtbase and qtdeclarative";
    EXPECT_EQ(QCoreApplication::translate("MAC_APPLICATION_MENU", "Quit %1"), "%1 を終了");
    EXPECT_EQ(QCoreApplication::translate("MAC_APPLICATION_MENU", "Hide %1"), "%1 を隠す");
    EXPECT_EQ(QCoreApplication::translate("MAC_APPLICATION_MENU", "About %1"), "%1 について");
    EXPECT_EQ(cancelButton(), "キャンセル");
}

// The bundle's folder comes first; one without the catalogues is passed over.
TEST_F(MacRunQtTexts, EachCatalogueComesFromTheFirstFolderThatHasIt) {
    const QTemporaryDir empty;
    const QStringList folders = pelorin::qtTranslationFolders();
    installed = pelorin::installQtTranslations(QStringList{empty.path()} + folders);
    EXPECT_EQ(installed.size(), 2);
    EXPECT_EQ(cancelButton(), "キャンセル");
}

TEST(MacRunFont, TheWindowFallsBackToTheMacsJapaneseFont) {
    EXPECT_EQ(QApplication::font().families(), (QStringList{"Noto Sans CJK JP", "Hiragino Sans"}));
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
    // Linux has the first; the Mac has only the second, which the same list then picks.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Noto Sans CJK JP");
}

// Qt passes the Dock icon's reopen event on as the application becoming active.
TEST(MacRunReopen, TheDockIconBringsBackAHiddenOrMinimisedWindow) {
    QWindow window;
    pelorin::desktop::bringBackOnReopen(window);
    const auto reopen = [] { emit qApp->applicationStateChanged(Qt::ApplicationActive); };

    reopen();
    EXPECT_TRUE(window.isVisible()) << "a hidden window is shown";
    window.showMinimized();
    ASSERT_TRUE(window.windowStates() & Qt::WindowMinimized);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(window.windowStates() & Qt::WindowMinimized) << "only a reopen brings it back";
    reopen();
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
