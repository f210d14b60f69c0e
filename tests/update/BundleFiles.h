/*
 * Makes small application bundles on disk and packs them with the system's tar. The `program`
 * bytes act as the version mark: a test packs them with releaseArchive() and can compare them with
 * what installedExecutable() reads from a bundle later.
 */
#pragma once

#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace pelorin::test {

// An application bundle's layout: the Info.plist naming its identifier and executable, and
// the executable, whose content tells the versions apart.
inline void makeBundle(const QString& path, const QByteArray& program,
                       const QString& identifier = QStringLiteral("org.pelorin.Pelorin")) {
    // The folders come first because writeFile() does not create them.
    ASSERT_TRUE(QDir().mkpath(path + "/Contents/MacOS"));
    ASSERT_TRUE(QDir().mkpath(path + "/Contents/Resources"));
    writeFile(path + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>CFBundleIdentifier</key><string>" +
                  identifier.toUtf8() +
                  "</string>\n<key>CFBundleExecutable</key><string>Pelorin</string>\n"
                  "<key>LSMinimumSystemVersion</key><string>14.0</string>\n</dict></plist>\n");
    writeFile(path + "/Contents/MacOS/Pelorin", program);
    QFile::setPermissions(path + "/Contents/MacOS/Pelorin",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Derived from `program`, so "v2" gives "v2 notes" and a bundle mixing two versions can be
    // told apart.
    writeFile(path + "/Contents/Resources/notes.txt", program + " notes");
}

// The bytes of a gzip tar archive holding the bundle made by `make` as `name`.
inline QByteArray bundleArchive(const std::function<void(const QString& bundle)>& make,
                                const QString& name = QStringLiteral("Pelorin.app")) {
    // Removed on return, after the archive's bytes have been read.
    QTemporaryDir dir;
    make(dir.filePath(name));
    QProcess tar;
    // With -C the entry paths start at `name` instead of the temporary folder's full path.
    tar.start("/usr/bin/tar", {"-czf", dir.filePath("release.tar.gz"), "-C", dir.path(), name});
    EXPECT_TRUE(tar.waitForFinished(30000));
    EXPECT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    // If tar made no archive, this returns readFile()'s "<missing>" marker after the failures
    // above.
    return readFile(dir.filePath("release.tar.gz"));
}

inline QByteArray releaseArchive(const QByteArray& program) {
    return bundleArchive([&](const QString& bundle) { makeBundle(bundle, program); });
}

inline QByteArray installedExecutable(const QString& bundle) {
    return readFile(bundle + "/Contents/MacOS/Pelorin");
}

} // namespace pelorin::test
