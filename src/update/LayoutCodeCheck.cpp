// Where the system has no code signatures, a bundle is checked for what a signature would
// vouch for at the least: that it is the application the requirement names (its Info.plist's
// identifier) and that its executable is there. The bundle-mode tests run it on every platform;
// the Mac's own check is in mac/SecCodeCheck.cpp.
#include "CodeCheck.h"
#include "FeedErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

// A property list is small; anything larger is not one.
constexpr qint64 plistSizeLimit = 1024 * 1024;

// The top-level string values of an XML property list. It is opened without waiting (a fifo
// there would hold the caller until someone writes to it) and read only when it is a regular
// file.
std::map<QString, QString> plistStrings(const QString& path) {
    std::map<QString, QString> values;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    QFile file;
    if (fd < 0)
        return values;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > plistSizeLimit ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return values;
    }
    QXmlStreamReader xml(&file);
    QString key;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            // plist > dict > key/string
            if (depth == 3 && xml.name() == u"key")
                key = xml.readElementText(), --depth;
            else if (depth == 3 && xml.name() == u"string" && !key.isEmpty())
                values[key] = xml.readElementText(), --depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    if (xml.hasError())
        values.clear();
    return values;
}

class LayoutCodeCheck final : public CodeCheck {
public:
    explicit LayoutCodeCheck(QString requirement) {
        static const QRegularExpression identifier(QStringLiteral("identifier\\s+\"([^\"]+)\""));
        identifier_ = identifier.match(requirement).captured(1);
    }

    void check(const QString& bundle) const override {
        const auto info = plistStrings(bundle + QStringLiteral("/Contents/Info.plist"));
        const auto value = [&info](const char* key) {
            const auto found = info.find(QString::fromLatin1(key));
            return found == info.end() ? QString() : found->second;
        };
        if (info.empty())
            fail(QStringLiteral("Info.plist がありません"));
        if (!identifier_.isEmpty() && value("CFBundleIdentifier") != identifier_)
            fail(QStringLiteral("識別子が違います"));
        const QString executable = value("CFBundleExecutable");
        const QFileInfo program(bundle + QStringLiteral("/Contents/MacOS/") + executable);
        if (executable.isEmpty() || executable.contains(u'/') || program.isSymLink() ||
            !program.isFile() || !program.isExecutable())
            fail(QStringLiteral("実行ファイルがありません"));
    }

private:
    [[noreturn]] static void fail(const QString& reason) {
        throw feedError(FeedErrorCode::verification, codeCheckFailure() + reason);
    }

    QString identifier_;
};

} // namespace

std::shared_ptr<const CodeCheck> layoutCodeCheck(const QString& requirement) {
    return std::make_shared<LayoutCodeCheck>(requirement);
}

#if !defined(__APPLE__)
std::shared_ptr<const CodeCheck> platformCodeCheck(const QString& requirement) {
    return layoutCodeCheck(requirement);
}
#endif

} // namespace pelorin::update
