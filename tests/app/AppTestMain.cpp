#include "Engine.h"
#include "TestFolders.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

// Like the other test programs, with fresh data folders; but the window needs a GUI
// application (and the update prompts' message boxes a widgets one), with the program's look.
int main(int argc, char** argv) {
    QTemporaryDir home;
    isolateUserFolders(home);
    // The window is never shown on a screen; listing the tests needs no display either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelorin::prepareStyle();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
