#pragma once

#include "FeedController.h"
#include "HeadlessPrompts.h"
#include "ModelFixture.h"
#include "Printers.h"
#include "Signature.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <sodium.h>

namespace pelorin::test {

// An Ed25519 key pair made for one test.
struct KeyPair {
    KeyPair() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pub, secret);
    }
    QString publicBase64() const {
        return QByteArray(reinterpret_cast<const char*>(pub), sizeof pub).toBase64();
    }
    // A file's signature, as the signing tool makes it.
    QString sign(const QByteArray& data) const { return signAs(update::Subject::File, {data}); }
    // A feed's signature file, valid until `expires`.
    QByteArray signFeed(const QByteArray& xml, TimePoint expires) const {
        const QByteArray line =
            "expires " +
            // toUTC(), not a UTC QTimeZone: Qt 6.4 writes the latter's offset as "+00:00",
            // and the line must end in "Z".
            QDateTime::fromSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::seconds>(expires.time_since_epoch())
                    .count())
                .toUTC()
                .toString(Qt::ISODate)
                .toLatin1();
        return line + "\n" + signAs(update::Subject::Feed, {line, "\n", xml}).toLatin1() + "\n";
    }
    QString signAs(update::Subject what, std::initializer_list<QByteArrayView> parts) const {
        crypto_sign_state state;
        crypto_sign_init(&state);
        add(state, update::signingContext(what));
        for (QByteArrayView part : parts)
            add(state, part);
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_final_create(&state, signature, nullptr, secret);
        return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
    }
    static void add(crypto_sign_state& state, QByteArrayView part) {
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                           static_cast<unsigned long long>(part.size()));
    }
    unsigned char pub[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

// One release in the test's feed. Left empty, the address is the file's name next to the
// feed, and the length, hash and signature are the content's own (signed with the test's key).
struct Release {
    static inline const QString signedMark = QStringLiteral("(signed)");

    Release(QString version_, QByteArray content_,
            QString notes_ = QStringLiteral("不具合を修正しました。"),
            QString signature_ = signedMark, QString url_ = {}, qint64 length_ = -1,
            QString sha256_ = {})
        : version(std::move(version_))
        , content(std::move(content_))
        , notes(std::move(notes_))
        , signature(std::move(signature_))
        , url(std::move(url_))
        , length(length_)
        , sha256(std::move(sha256_)) {}

    QString fileName() const { return "Pelorin-" + version; }

    QString version;
    QByteArray content;
    QString notes;
    QString signature;
    QString url;
    qint64 length;
    QString sha256;
};

// A hostile feed or file: how to set it up, and what the user is told. A text that ends in
// a colon is followed by the system's own reason.
struct Hostile {
    const char* name;
    std::function<void()> arrange;
    QString error;
    // Runs when the update is about to be installed, after its file was verified.
    std::function<void()> meanwhile = {};

    bool told(const QStringList& shown) const {
        const QString last = "error " + error;
        return error.endsWith(u'：') ? shown.value(shown.size() - 1).startsWith(last)
                                     : shown.value(shown.size() - 1) == last;
    }
};

const QByteArray installedProgram = "program 0.2.0";

// The feed updater as the program makes it, over a feed, a key, an installed program and a
// settings file of the test's own.
class FeedFixture : public ModelFixture {
protected:
    FeedFixture() {
        QDir(folder.path()).mkpath("bin");
        QDir(folder.path()).mkpath("feed");
        program = folder.filePath("bin/pelorin");
        writeFile(program, installedProgram);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup);
        settings.feed = QUrl::fromLocalFile(feedPath()).toString();
        settings.publicKey = keys.publicBase64();
        settings.version = "0.2.0";
        settings.program = program;
        settings.settingsFile = folder.filePath("updates.ini");
        settings.relaunch = [this](const QString& p) {
            relaunched << p;
            return relaunchWorks;
        };
        settings.clock = &clock;
        makeModel();
    }

    // The updater as the program makes it, started with the model.
    void startUpdater() {
        updater.reset();
        updater = std::make_unique<AppUpdater>(prompts, [this](update::UpdaterDelegate& d) {
            auto controller = std::make_unique<update::FeedController>(settings, d, prompts);
            feed = &controller->feedUpdater();
            return controller;
        });
        updater->start(model.get());
        QCoreApplication::processEvents();
    }

    // The feed's text for these releases, each file written next to it.
    QByteArray feedText(std::vector<Release> releases) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<rss version=\"2.0\" xmlns:pelorin=\"urn:pelorin:update\">"
                         "<channel><title>Pelorin</title>\n";
        for (Release& r : releases) {
            writeFile(folder.filePath("feed/" + r.fileName()), r.content);
            if (r.signature == Release::signedMark)
                r.signature = keys.sign(r.content);
            xml +=
                QStringLiteral("<item><title>Pelorin %1</title>"
                               "<pelorin:version>%1</pelorin:version>"
                               "<pelorin:shortVersion>%1</pelorin:shortVersion>"
                               "<description>%2</description>"
                               "<enclosure url=\"%3\" length=\"%4\" type=\"application/"
                               "octet-stream\" pelorin:sha256=\"%5\" "
                               "pelorin:signature=\"%6\"/></item>\n")
                    .arg(r.version, r.notes, r.url.isEmpty() ? r.fileName() : r.url)
                    .arg(r.length < 0 ? r.content.size() : r.length)
                    .arg(r.sha256.isEmpty() ? update::sha256Hex(r.content) : r.sha256, r.signature)
                    .toUtf8();
        }
        return xml + "</channel></rss>\n";
    }

    // Writes the feed and its signature by the test's key.
    void publish(std::vector<Release> releases) {
        const QByteArray xml = feedText(std::move(releases));
        writeFile(feedPath(), xml);
        writeFile(feedPath() + ".sig", feedSignature(xml));
    }

    // The feed's signature file by the test's key, valid for the tool's 30 days.
    QByteArray feedSignature(const QByteArray& xml, const KeyPair& by) const {
        return by.signFeed(xml, clock.now() + std::chrono::days(30));
    }
    QByteArray feedSignature(const QByteArray& xml) const { return feedSignature(xml, keys); }

    QString feedPath() const { return folder.filePath("feed/appcast.xml"); }

    // Everything in the program's folder besides the program: staged files.
    QStringList stagedFiles() const {
        QStringList found =
            QDir(folder.filePath("bin"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll("pelorin");
        return found;
    }

    // Runs the event loop until the updater can check again (the session ended).
    bool waitUntilIdle() {
        return waitUntil(
            QStringLiteral("the update session to end"), [&] { return feed->canCheckForUpdates(); },
            10000);
    }

    KeyPair keys;
    QString program;
    update::FeedSettings settings;
    update::HeadlessPrompts prompts{update::HeadlessPrompts::Choice::Install};
    QStringList relaunched;
    bool relaunchWorks = true;
    std::unique_ptr<AppUpdater> updater;
    update::FeedUpdater* feed = nullptr;
};

} // namespace pelorin::test
