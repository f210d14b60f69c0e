// The window's longest wait while the updater installs a bundle the size of the largest
// genuine one: the main thread beats every millisecond from the check until the relaunch is
// asked for. longest_gap_ms covers the whole session (here a local feed, whose file is copied
// and verified on the updater's worker); longest_gap_installing_ms the install proper, from the
// verified archive's hand-over to the relaunch. Set PELORIN_BENCH_GAPS=1 to list each gap
// over 100 ms.
#include "FeedUpdater.h"
#include "HeadlessPrompts.h"
#include "Signature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sodium.h>

using namespace pelorin;

namespace {

// A Qt application bundle for two architectures: about 250 MB in 3,000 files, half of each
// file incompressible (machine code compresses about that well).
constexpr int fileCount = 3000;
// 250 << 20 is 262,144,000 bytes; divided by 3,000 files, that gives 87,381 bytes for each.
constexpr qint64 bundleBytes = qint64(250) << 20;

// Builds the release as a gzip-compressed tar held in memory. libarchive hands its output to a
// callback that appends to `out`, and `add` writes one entry at a time: the folders first, then
// the property list, the program and the filler files.
QByteArray bundleArchive() {
    QByteArray out;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_filter_option(a, "gzip", "compression-level", "1");
    archive_write_set_format_pax_restricted(a);
    // Has no captures, since libarchive takes a plain function pointer; the byte array arrives as
    // `sink` instead. Returning the full size tells libarchive that everything was taken.
    const auto write = [](archive*, void* sink, const void* buffer, size_t size) -> la_ssize_t {
        static_cast<QByteArray*>(sink)->append(static_cast<const char*>(buffer), qsizetype(size));
        return la_ssize_t(size);
    };
    archive_write_open(a, &out, nullptr, write, nullptr);
    const auto add = [a](const std::string& path, mode_t type, mode_t mode,
                         const QByteArray& data) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, path.c_str());
        archive_entry_set_filetype(entry, type);
        archive_entry_set_perm(entry, mode);
        // The size must be set before the header is written, because in a tar file the header
        // comes ahead of the data and states its length.
        archive_entry_set_size(entry, data.size());
        archive_write_header(a, entry);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(entry);
    };
    add("Pelorin.app/", AE_IFDIR, 0755, {});
    add("Pelorin.app/Contents/", AE_IFDIR, 0755, {});
    add("Pelorin.app/Contents/Info.plist", AE_IFREG, 0644,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>CFBundleIdentifier</key><string>org.pelorin.Pelorin</string>\n"
        "<key>CFBundleExecutable</key><string>Pelorin</string>\n</dict></plist>\n");
    add("Pelorin.app/Contents/MacOS/Pelorin", AE_IFREG, 0755, "program 0.3.0");
    // A fixed seed, so that every run packs the same file contents.
    std::mt19937 random(42);
    const qint64 each = bundleBytes / fileCount;
    for (int i = 0; i < fileCount; ++i) {
        QByteArray data(each, '\0');
        // Fills the first half with random numbers and leaves the rest zero, which compresses to
        // almost nothing. With 87,381 bytes, j runs to 43,688 and the last write ends at byte
        // 43,691, well inside the buffer.
        for (qint64 j = 0; j < each / 2; j += 4)
            *reinterpret_cast<quint32*>(data.data() + j) = random();
        // The modulo spreads the files over 40 folders, 75 in each: files 0, 40, 80 and so on
        // share Module0.
        add("Pelorin.app/Contents/Frameworks/Module" + std::to_string(i % 40) + "/file" +
                std::to_string(i),
            AE_IFREG, 0644, data);
    }
    // Closing sends the end of the tar and the rest of the compressed data through the callback,
    // so `out` is complete only after this.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// A signing key pair made anew for each run: the public half goes into the updater's settings, the
// secret half signs the feed and the archive.
struct Keys {
    Keys() {
        // libsodium must be initialised before its other functions are used; a negative result
        // means that it failed.
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(pub, secret);
    }
    QString publicBase64() const {
        return QByteArray(reinterpret_cast<const char*>(pub), sizeof pub).toBase64();
    }
    // Signs the context for `what` followed by the parts, in order and with no separators, so a
    // caller has to pass any line feed that belongs to the signed text. The result is the
    // signature in Base64.
    QString sign(update::Subject what, std::initializer_list<QByteArrayView> parts) const {
        crypto_sign_state state;
        crypto_sign_init(&state);
        const auto add = [&state](QByteArrayView part) {
            crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                               static_cast<unsigned long long>(part.size()));
        };
        add(update::signingContext(what));
        for (QByteArrayView part : parts)
            add(part);
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_final_create(&state, signature, nullptr, secret);
        return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
    }
    unsigned char pub[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

// Lets every check and relaunch go ahead and notes what the benchmark needs: `installing` marks
// the start of the install proper for the beat, and `failure` explains a run that never reached
// the relaunch.
class Delegate final : public update::UpdaterDelegate {
public:
    std::optional<DomainError> updateCheckRefusal(update::CheckKind) override { return {}; }
    void willInstallUpdate(const update::UpdateItem&) override { installing = true; }
    bool installing = false;
    void didAbortWithError(const Error& error) override { failure = error.description(); }
    bool shouldRelaunchApplication() override { return true; }
    QString failure;
};

// Creates or overwrites the file. QFile makes no folders, so the parent must exist already.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

void BM_BundleInstallLongestGap(benchmark::State& state) {
    // The archive and the keys are made once, before the loop, so building them is not part of the
    // measured time.
    const QByteArray release = bundleArchive();
    const Keys keys;
    const SystemClock clock;
    for (auto _ : state) {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath("Applications/Pelorin.app/Contents/MacOS");
        QDir(folder.path()).mkpath("feed");
        const QString bundle = folder.filePath("Applications/Pelorin.app");
        writeFile(bundle + "/Contents/MacOS/Pelorin", "program 0.2.0");
        writeFile(folder.filePath("feed/Pelorin.tar.gz"), release);
        // Length, hash and signature are all taken from the same `release` bytes that were written
        // to the feed folder. The offered version, 0.3.0, is above the 0.2.0 given in the
        // settings.
        const QByteArray xml =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                "xmlns:pelorin=\"urn:pelorin:update\"><channel><title>Pelorin</title>\n"
                "<item><title>Pelorin 0.3.0</title><pelorin:version>0.3.0</pelorin:version>"
                "<pelorin:shortVersion>0.3.0</pelorin:shortVersion><description>-</description>"
                "<enclosure url=\"Pelorin.tar.gz\" length=\"%1\" type=\"application/octet-stream\" "
                "pelorin:sha256=\"%2\" pelorin:signature=\"%3\"/></item></channel></rss>\n")
                .arg(release.size())
                .arg(update::sha256Hex(release), keys.sign(update::Subject::File, {release}))
                .toUtf8();
        const QByteArray expiry =
            "expires " +
            QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate).toLatin1();
        writeFile(folder.filePath("feed/appcast.xml"), xml);
        // The signature file holds the expiry line and then a signature over that line, a line
        // feed and the feed's XML. All three must match the written bytes exactly, so `expiry` is
        // built once and used for both.
        writeFile(folder.filePath("feed/appcast.xml.sig"),
                  expiry + "\n" + keys.sign(update::Subject::Feed, {expiry, "\n", xml}).toLatin1() +
                      "\n");

        update::FeedSettings settings;
        settings.feed = QUrl::fromLocalFile(folder.filePath("feed/appcast.xml")).toString();
        settings.publicKey = keys.publicBase64();
        settings.version = "0.2.0";
        settings.bundle = bundle;
        settings.program = bundle + "/Contents/MacOS/Pelorin";
        settings.codeCheck = update::layoutCodeCheck("identifier \"org.pelorin.Pelorin\"");
        settings.settingsFile = folder.filePath("updates.ini");
        bool relaunched = false;
        QElapsedTimer total;
        // Stands in for the real relaunch: it starts nothing, records that it was asked and
        // returns true.
        settings.relaunch = [&relaunched, &total](const QString&) {
            if (std::getenv("PELORIN_BENCH_GAPS"))
                std::fprintf(stderr, "relaunch at %lld ms\n", qint64(total.elapsed()));
            return relaunched = true;
        };
        settings.clock = &clock;
        Delegate delegate;
        update::HeadlessPrompts prompts(update::HeadlessPrompts::Choice::Install);
        update::FeedUpdater updater(settings, delegate, prompts);
        updater.start();

        // The beat starts with the check, the feed read on this thread; the install proper
        // starts once the delegate hears of it.
        double longest = 0;
        // From the first beat after the verified archive was handed over, to the relaunch.
        double longestInstalling = 0;
        // Whether the install had begun by the previous beat. If the delegate hears of it 3 ms
        // after a beat and the next beat comes at 60 ms, that gap counts only towards `longest`;
        // the gap after it counts towards both.
        bool installingAtBeat = false;
        QElapsedTimer sinceBeat;
        QTimer beat;
        beat.setInterval(1);
        // While the thread is busy no beat can run, so the time since the last one is how long the
        // event loop was held up: work that blocks for 250 ms shows as a gap of at least that.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const double gap = double(sinceBeat.nsecsElapsed()) / 1e6;
            longest = std::max(longest, gap);
            if (installingAtBeat)
                longestInstalling = std::max(longestInstalling, gap);
            // Updated only after the comparison above, which needs the state from the gap's start.
            installingAtBeat = delegate.installing;
            if (gap > 100 && std::getenv("PELORIN_BENCH_GAPS"))
                std::fprintf(stderr, "gap %.0f ms ending at %lld ms%s\n", gap,
                             qint64(total.elapsed()), delegate.installing ? " (installing)" : "");
            // Restarted last, so the time spent printing is not counted in the next gap.
            sinceBeat.restart();
        });
        // Both clocks must run before the first beat, which reads them.
        total.start();
        sinceBeat.start();
        beat.start();
        bool asked = false;
        // Queued rather than called here, so that the check runs inside the event loop with the
        // beat already going.
        QTimer::singleShot(0, [&] {
            updater.checkForUpdates(update::CheckKind::UserInitiated);
            asked = true;
        });
        // `asked` keeps the loop from ending before the check was even started. Each wait is short
        // because the beat wakes the loop, after which both conditions are tested again.
        while (!asked || !updater.canCheckForUpdates())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!relaunched)
            state.SkipWithError(("not installed: " + delegate.failure).toStdString().c_str());
        state.counters["longest_gap_ms"] = longest;
        state.counters["longest_gap_installing_ms"] = longestInstalling;
        state.counters["install_ms"] = double(total.elapsed());
        state.counters["archive_MB"] = double(release.size()) / (1 << 20);
    }
}
// One install per run. The framework's own time also takes in the set-up inside the loop, such as
// writing and signing the feed; `install_ms` starts just before the check.
BENCHMARK(BM_BundleInstallLongestGap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
