// The diagnostic file is written whole or not at all, private to the user, and never through a
// link at the chosen path.
#include "Diagnostics.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pelorin;

// A file of about 40 kB, as a small tree makes.
nlohmann::ordered_json sizeable() {
    nlohmann::ordered_json file{{"format", "pelorin-diagnostics"}};
    for (int i = 0; i < 1000; ++i)
        file["tree"].push_back({{"id", i}, {"title", "Xxxxx Xxxxx"}});
    return file;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A write cut short (a full disk, a file-size limit) is a failure, and leaves nothing behind:
// no part of the file, and an older one as it was.
TEST(DiagnosticFile, AShortWriteFailsAndReplacesNothing) {
    const QByteArray older = "{\"format\": \"pelorin-diagnostics\"}\n";
    const struct {
        const char* name;
        rlim_t limit;
        bool olderFile;
    } cases[] = {
        {"nothing written", 0, false},
        {"cut after 16 kB", 16384, false},
        {"cut after 16 kB, over an older file", 16384, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("out.json"));
        if (c.olderFile)
            writeFile(path, older);
        std::optional<QString> failure;
        {
            FileSizeLimit limit(c.limit);
            failure = Diagnostics::writeFile(path, sizeable());
        }
        EXPECT_TRUE(failure.has_value());
        EXPECT_EQ(readFile(path), c.olderFile ? older : QByteArray("<missing>"));
        EXPECT_EQ(entriesOf(folder.path()),
                  c.olderFile ? QStringList{QStringLiteral("out.json")} : QStringList{});
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.json"));
    EXPECT_EQ(Diagnostics::writeFile(path, sizeable()), std::nullopt);
    EXPECT_EQ(nlohmann::ordered_json::parse(readFile(path).toStdString()), sizeable());
}

// Created readable by the user alone; a link at the path is refused, wherever it leads, also
// one that another user planted in a shared (sticky) folder.
TEST(DiagnosticFile, PrivateAndNeverThroughALink) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new.json"));
    ASSERT_EQ(Diagnostics::writeFile(path, sizeable()), std::nullopt);
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_EQ(Diagnostics::writeFile(path, sizeable()), std::nullopt);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u) << "over an older file readable by others";

    const QByteArray kept = "someone else's";
    const struct {
        const char* name;
        bool targetExists;
        bool sticky;
    } cases[] = {
        {"to a file", true, false},
        {"to nothing yet", false, false},
        {"planted in a sticky folder", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir shared;
        if (c.sticky) {
            ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        }
        const QString target = shared.filePath(QStringLiteral("target"));
        if (c.targetExists)
            writeFile(target, kept);
        const QString link = shared.filePath(QStringLiteral("Pelorin-diagnostics.json"));
        ASSERT_TRUE(QFile::link(target, link));
        if (c.sticky && ::geteuid() == 0) {
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        }
        const auto failure = Diagnostics::writeFile(link, sizeable());
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure,
                  QStringLiteral("リンクには書き出せません。別の場所か名前を選んでください。"));
        EXPECT_EQ(readFile(target), c.targetExists ? kept : QByteArray("<missing>"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

} // namespace
