// The installer runs under strace: what it puts on disk before the exchange, and what it does
// when a sync or the removal of the old bundle fails.
#include "ArchiveFiles.h"
#include "BundleFiles.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <set>

namespace pelorin::test {
namespace {

class DurableInstall : public ::testing::Test {
protected:
    void SetUp() override {
        strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty() || QProcess::execute(strace, {"-o", "/dev/null", "true"}) != 0)
            GTEST_SKIP() << "strace cannot trace here";
        QDir(folder.path()).mkpath("Applications");
        makeBundle(bundle, "program 0.2.0");
        writeFile(archive, tarGz(genuineBundle("program 0.3.0")));
    }

    // Runs the installer under strace with `options`; its exit code and what it printed.
    std::pair<int, QString> install(const QStringList& options) {
        QProcess p;
        // The leak checker cannot run under a tracer; a sanitized build's installer goes without.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (asan.isEmpty() ? QString() : asan + u':') +
                               QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(environment);
        p.start(strace, QStringList{"-f", "-y", "-o", trace} + options +
                            QStringList{BUNDLE_INSTALL, bundle, archive});
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
    }

    // The traced lines up to the exchange of the two bundles.
    QStringList beforeExchange() const {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(readFile(trace)).split('\n')) {
            if (line.contains("RENAME_EXCHANGE"))
                return lines;
            lines << line;
        }
        ADD_FAILURE() << "no exchange in the trace";
        return {};
    }

    QString strace;
    QTemporaryDir folder;
    QString bundle = folder.filePath("Applications/Pelorin.app");
    QString archive = folder.filePath("release.tar.gz");
    QString trace = folder.filePath("trace");
};

// Every file and folder of the new bundle is synced before it replaces the old one, so that a
// power cut after the exchange never finds the new bundle's entries without their content.
TEST_F(DurableInstall, EveryFileAndFolderIsSyncedBeforeTheExchange) {
    ASSERT_EQ(install({"-e", "trace=fsync,fdatasync,renameat2"}).first, 0);
    ASSERT_EQ(installedExecutable(bundle), "program 0.3.0");

    static const QRegularExpression synced(
        QStringLiteral("(?:fsync|fdatasync)\\(\\d+<[^>]*/\\.Pelorin\\.app\\.update-[0-9a-f]+/"
                       "([^>]*)>\\) = 0"));
    std::set<QString> before;
    for (const QString& line : beforeExchange())
        if (const auto match = synced.match(line); match.hasMatch())
            before.insert(match.captured(1));
    QStringList installed{"Pelorin.app"};
    QDirIterator it(bundle, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.isSymLink()) // a link is its folder's entry, synced with the folder
            installed << "Pelorin.app/" + QDir(bundle).relativeFilePath(entry.filePath());
    }
    ASSERT_GT(installed.size(), 10);
    for (const QString& entry : installed)
        EXPECT_TRUE(before.count(entry))
            << entry.toStdString() << " not synced before the exchange";
}

// A sync that fails after the exchange puts the old bundle back.
TEST_F(DurableInstall, FailedSyncAfterTheExchangePutsTheOldBundleBack) {
    ASSERT_EQ(install({"-e", "trace=fsync,renameat2"}).first, 0);
    const auto syncs = beforeExchange().filter(QRegularExpression("^\\d+ +fsync\\(")).size();
    makeBundle(bundle, "program 0.2.0");
    QDir(bundle + "/Contents/Frameworks").removeRecursively();

    const auto [code, printed] =
        install({"-e", "trace=fsync,renameat2", "-e",
                 QString("inject=fsync:error=EIO:when=%1").arg(syncs + 1)});

    EXPECT_EQ(code, 1);
    EXPECT_TRUE(printed.startsWith("更新を適用できません：" + bundle)) << printed.toStdString();
    EXPECT_EQ(installedExecutable(bundle), "program 0.2.0");
    EXPECT_FALSE(QFile::exists(bundle + "/Contents/Frameworks"));
}

// The new bundle is in place, but the old one could not be removed: said, not passed over.
TEST_F(DurableInstall, FailedRemovalOfTheOldBundleIsReported) {
    const auto [code, printed] =
        install({"-e", "trace=unlinkat", "-e", "inject=unlinkat:error=EACCES"});

    EXPECT_EQ(code, 1);
    EXPECT_TRUE(printed.startsWith("更新の作業フォルダを削除できません："))
        << printed.toStdString();
    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
}

} // namespace
} // namespace pelorin::test
