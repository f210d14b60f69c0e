// The Mac's code-signature check of an updated bundle over the stand-in of the Security
// framework: a bundle passes only when its signature is whole and it satisfies the requirement;
// every refusal says why, and every object the check makes is released once.
#include "CodeCheck.h"

#include "BundleFiles.h"
#include "Error.h"
#include "FeedErrors.h"
#include "Object.h"
#include "StandinSigning.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace pelorin::update {
namespace {

// The cases sign with this identifier, and both requirements below spell out the same text; change
// them together, or the cases that should pass are refused with -67050.
const QString identifier = QStringLiteral("org.pelorin.Pelorin");
const QString release =
    QStringLiteral("identifier \"org.pelorin.Pelorin\" and anchor apple generic "
                   "and certificate leaf[subject.OU] = \"TEAM123\"");
const QString development = QStringLiteral("identifier \"org.pelorin.Pelorin\"");

// The check's refusal, or "" when the bundle passed.
QString refusal(const QString& requirement, const QString& bundle) {
    // Making the check and running it share the try block, so a requirement rejected at either
    // step comes back as text. An exception that is not a DomainError leaves the function and
    // fails the test.
    try {
        platformCodeCheck(requirement)->check(bundle);
    } catch (const DomainError& e) {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(e.domain(), feedErrorDomain);
        EXPECT_EQ(e.code(), int(FeedErrorCode::verification));
        return e.description();
    }
    return {};
}

QString refused(const char* why) {
    return codeCheckFailure() + QString::fromUtf8(why);
}

TEST(SecCodeCheck, PassesOnlyAWholeSignatureThatMeetsTheRequirement) {
    using Bundle = const QString&;
    // An empty `expected` means the bundle must pass, matching the empty text that refusal gives
    // then.
    struct Case {
        const char* name;
        QString requirement;
        std::function<void(Bundle)> prepare; // the bundle is made first; this signs and alters it
        QString expected;
    };
    // The team is captured by value, since the returned function runs after this call has ended.
    const auto signedBy = [](const QString& team) {
        return [team](Bundle b) { standin::signBundle(b, identifier, team); };
    };
    // Signs first and writes second: the seal then describes the earlier contents, so the write
    // breaks it. The folder is made in between because the bundle need not have one for `file`
    // yet.
    const auto thenWrite = [](const QString& team, const QString& file) {
        return [team, file](Bundle b) {
            standin::signBundle(b, identifier, team);
            QDir().mkpath(QFileInfo(b + file).absolutePath());
            writeFile(b + file, "changed after signing");
        };
    };
    const Case cases[] = {
        {"signed by the release's team", release, signedBy("TEAM123"), {}},
        {"signed ad hoc, only the identifier required", development, signedBy({}), {}},
        {"not signed", release, [](Bundle) {}, refused("the code is not signed (-67062)")},
        {"the executable changed after signing", release,
         thenWrite("TEAM123", "/Contents/MacOS/Pelorin"),
         refused("the signature is invalid (-67061)")},
        {"a file added after signing", release,
         thenWrite("TEAM123", "/Contents/Resources/extra.txt"),
         refused("the signature is invalid (-67061)")},
        {"a framework inside changed after signing", release,
         [&](Bundle b) {
             // The library must exist before signing, so that this case changes a sealed file
             // instead of adding one.
             QDir().mkpath(b + "/Contents/Frameworks/QtCore.framework");
             writeFile(b + "/Contents/Frameworks/QtCore.framework/QtCore", "qt");
             thenWrite("TEAM123", "/Contents/Frameworks/QtCore.framework/QtCore")(b);
         },
         refused("the signature is invalid (-67061)")},
        {"another application", release,
         [](Bundle b) { standin::signBundle(b, "org.example.Other", "TEAM123"); },
         refused("the code does not satisfy the requirement (-67050)")},
        {"another team", release, signedBy("OTHER99"),
         refused("the code does not satisfy the requirement (-67050)")},
        {"ad hoc where a certificate is required", release, signedBy({}),
         refused("the code does not satisfy the requirement (-67050)")},
        {"a requirement that does not parse", "identifier \"org.pelorin.Pelorin\" and",
         signedBy("TEAM123"), refused("the requirement is invalid (-67052)")},
        {"no requirement at all", "  ", signedBy("TEAM123"), refused("署名の条件がありません")},
        {"no bundle at the path", release, [](Bundle b) { QDir(b).removeRecursively(); },
         refused("no code at the path (-67068)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a seal or an altered file cannot reach the next one.
        QTemporaryDir dir;
        const QString bundle = dir.filePath("Pelorin.app");
        test::makeBundle(bundle, "program 0.3.0");
        c.prepare(bundle);

        EXPECT_EQ(refusal(c.requirement, bundle), c.expected);
        // The check is a temporary inside refusal and is gone by now, so an object still alive
        // here is a reference that was not released.
        EXPECT_EQ(standin::counts().live, 0u) << "left alive:\n" << standin::describeLive();
        // A refusal can come before the validity call, and the recorded flags would then belong to
        // an earlier case. For a pass they must be 1 | 8 | 16 = 25.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(standin::lastValidityFlags(),
                      kSecCSCheckAllArchitectures | kSecCSCheckNestedCode | kSecCSStrictValidate);
        }
    }
}

} // namespace
} // namespace pelorin::update
