// The Info.plist the Mac bundle is built with, generated here by the same CMake function: a
// well-formed property list whose values come from the project, and Sparkle's settings from
// the build's update settings.
#include "TestFiles.h"

#include <QXmlStreamReader>
#include <map>

namespace {

// The top-level entries of a property list's dictionary: key → "type:value" ("true:" for a
// true boolean). Any structure but <plist><dict>(<key/><value/>)*</dict></plist> fails.
std::map<QString, QString> entries(const QByteArray& plist) {
    std::map<QString, QString> found;
    QXmlStreamReader xml(plist);
    EXPECT_TRUE(xml.readNextStartElement() && xml.name() == u"plist");
    EXPECT_EQ(xml.attributes().value(QLatin1String("version")), u"1.0");
    EXPECT_TRUE(xml.readNextStartElement() && xml.name() == u"dict");
    while (xml.readNextStartElement()) {
        EXPECT_EQ(xml.name(), u"key");
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement()) {
            ADD_FAILURE() << "no value for " << key.toStdString();
            break;
        }
        const QString type = xml.name().toString();
        QString value;
        if (type == u"true" || type == u"false")
            xml.skipCurrentElement();
        else
            value = xml.readElementText();
        EXPECT_FALSE(found.count(key)) << "twice: " << key.toStdString();
        found[key] = type + u':' + value;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return found;
}

TEST(InfoPlist, TheBundlesPropertiesComeFromTheProject) {
    const QByteArray plist = readFile(QStringLiteral(PELORIN_BUNDLE_PLIST));
    EXPECT_FALSE(plist.contains('@')) << "a variable left unreplaced";
    const auto found = entries(plist);

    const QString version = QStringLiteral(PELORIN_CONFIGURED_VERSION);
    const std::map<QString, QString> expected = {
        {"CFBundleIdentifier", "string:org.pelorin.Pelorin"},
        {"CFBundleExecutable", "string:Pelorin"},
        {"CFBundleIconFile", "string:Pelorin.icns"},
        {"CFBundlePackageType", "string:APPL"},
        {"CFBundleShortVersionString", "string:" + version},
        {"CFBundleVersion", "string:" + version},
        {"LSMinimumSystemVersion", "string:14.0"},
        {"LSApplicationCategoryType", "string:public.app-category.video"},
        {"NSHighResolutionCapable", "true:"},
        {"NSPrincipalClass", "string:NSApplication"},
        {"NSRequiresAquaSystemAppearance", "false:"},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(found.count(key) ? found.at(key) : QStringLiteral("(missing)"), value);
    }
}

// Sparkle reads its appcast and key from the bundle, verifies an archive before unpacking it
// and requires a signed appcast; a build without a feed or key (a development build) leaves
// those keys out rather than naming an empty one.
TEST(InfoPlist, SparklesSettingsComeFromTheUpdateSettings) {
    const auto found = entries(readFile(QStringLiteral(PELORIN_BUNDLE_PLIST)));
    // Texts the failure message can show.
    const auto value = [&](const char* key) {
        const auto at = found.find(QString::fromLatin1(key));
        return at == found.end() ? std::string("(missing)") : at->second.toStdString();
    };
    const auto expected = [](const QString& configured) {
        return configured.isEmpty() ? std::string("(missing)")
                                    : "string:" + configured.toStdString();
    };
    EXPECT_EQ(value("SUFeedURL"), expected(QStringLiteral(PELORIN_CONFIGURED_FEED).trimmed()));
    EXPECT_EQ(value("SUPublicEDKey"), expected(QStringLiteral(PELORIN_CONFIGURED_KEY).trimmed()));
    EXPECT_EQ(value("SUVerifyUpdateBeforeExtraction"), "true:");
    EXPECT_EQ(value("SURequireSignedFeed"), "true:");
    // A non-sandboxed application enables none of Sparkle's XPC services.
    for (const char* service : {"SUEnableInstallerLauncherService", "SUEnableDownloaderService"})
        EXPECT_EQ(value(service), "(missing)") << service;
}

} // namespace
