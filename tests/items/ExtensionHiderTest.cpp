/*
 * Checks how hideDownloadedExtension() validates a URL, writes the flag and confirms it by reading
 * it back. FakeFlag scripts the write and the read-back to reach the failures, while
 * XattrExtensionFlag works on real files in a temporary folder. The failures are compared through
 * expectError() by domain, code and text together.
 */
#include "ExtensionHider.h"

#include "Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/xattr.h>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

class FakeFlag : public ExtensionFlag {
public:
    // What read() answers whatever was set; nullopt, the default, stands for a flag that cannot be
    // read.
    std::optional<bool> readBack;
    bool refuseWrite = false;
    // Counts writes that went through: a refused one throws before the increment.
    int sets = 0;
    void set(const QString&) override {
        if (refuseWrite)
            throw DomainError("POSIX", 30, "Read-only file system");
        ++sets;
    }
    void forgetCached(const QString&) override {}
    std::optional<bool> read(const QString&) override { return readBack; }
};

class ExtensionHider : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The QFile closes as the function returns, so the URL names a file whose four bytes are
    // already written.
    QUrl file(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
        return QUrl::fromLocalFile(f.fileName());
    }
    // A call that returns normally is a failure too, noted by ADD_FAILURE; an exception of another
    // type is not caught here and fails the test in the framework.
    static void expectError(const std::function<void()>& call, const QString& domain, int code,
                            const QString& text) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const DomainError& e) {
            EXPECT_EQ(e.domain(), domain);
            EXPECT_EQ(e.code(), code);
            EXPECT_EQ(e.description(), text);
        }
    }
};

TEST_F(ExtensionHider, SetsTheFlagOnARealFileAndSucceedsAgainWhenAlreadySet) {
    const QUrl url = file("Match A.mov");
    XattrExtensionFlag flag;
    hideDownloadedExtension(url, flag);
    EXPECT_EQ(flag.read(url.toLocalFile()), true);
    hideDownloadedExtension(url, flag);
}

TEST_F(ExtensionHider, RefusesWhatIsNotAnExistingFileWithAnExtension) {
    const QString cannotConfirm = u"保存ファイルを確認できません。"_s;
    FakeFlag flag;
    // The read-back would succeed, so the expected error can come only from the checks on the URL;
    // the zero sets below show that they run before any write.
    flag.readBack = true;
    // One URL is not local, one file is missing, and three exist without a usable extension: no
    // dot, nothing after the dot, and a dot that only starts the name.
    for (const QUrl& url :
         {QUrl("https://example.com/a.mov"), QUrl::fromLocalFile(dir.filePath("missing.mov")),
          file("noext"), file("trailingdot."), file(".hidden")})
        expectError([&] { hideDownloadedExtension(url, flag); }, "Pelorin.Files", 1, cannotConfirm);
    EXPECT_EQ(flag.sets, 0);
}

TEST_F(ExtensionHider, AFlagThatDoesNotReadBackTrueIsCode2) {
    const QUrl url = file("a.mp4");
    // A flag read as false and one that cannot be read must end in the same error.
    for (std::optional<bool> readBack : {std::optional<bool>(false), std::optional<bool>()}) {
        FakeFlag flag;
        flag.readBack = readBack;
        expectError([&] { hideDownloadedExtension(url, flag); }, "Pelorin.Files", 2,
                    u"拡張子を隠す設定を確認できません。"_s);
    }
}

// The domain stays POSIX and the code 30, so the writer's exception arrives as thrown, not turned
// into a Pelorin.Files error.
TEST_F(ExtensionHider, AWriteRefusedByTheFileSystemPassesItsOwnError) {
    const QUrl url = file("a.mp4");
    FakeFlag flag;
    flag.refuseWrite = true;
    expectError([&] { hideDownloadedExtension(url, flag); }, "POSIX", 30, "Read-only file system");
}

TEST_F(ExtensionHider, TheRealFlagReportsTheSystemsDescription) {
    XattrExtensionFlag flag;
    try {
        flag.set(dir.filePath("missing.mov"));
        ADD_FAILURE() << "no error";
    } catch (const DomainError& e) {
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_EQ(e.description(), QStringLiteral("ファイルまたはフォルダがありません（") +
                                       QString::fromLocal8Bit(strerror(ENOENT)) + u'）');
    }
}

} // namespace
