/*
 * Builds the default simulator and the data it starts with. makeDemo() constructs a Sportscode on
 * the caller's clock and the default download folder, loads the library that demoLibrary()
 * converts from a constant table, then sets the permission state. The table holds only what
 * differs between rows; kind, file extension and transfer time are derived in the conversion.
 */
#include "SimLibrary.h"
#include "Sportscode.h"

#include <QStandardPaths>

namespace sim {
namespace {

struct DemoRow {
    const char* title;
    const char* date;
    bool playlist;
};

// Videos and playlists as a season's library holds them: match films in both languages,
// training sessions, playlists whose titles end with their clip counts, and titles with ":"
// and "/", which a file name holds differently.
constexpr DemoRow demoRows[] = {
    {"vs 東海大学 前半", "2024/04/06", false},
    {"vs 東海大学 後半", "2024/04/06", false},
    {"vs Kyoto Phoenix (Full Match)", "2024/04/13", false},
    {"スクラム練習 4月", "2024/04/16", false},
    {"Lineout Drills", "2024/04/18", false},
    {"vs 明星クラブ", "2024/04/20", false},
    {"Defence Review (12 clips)", "2024/04/22", true},
    {"キックオフ集（8 クリップ）", "2024/04/23", true},
    {"vs Osaka Blue Sharks", "2024/04/27", false},
    {"コロン 10:30 キックオフ", "2024/04/30", false},
    {"vs 関西学園 前半", "2024/05/04", false},
    {"vs 関西学園 後半", "2024/05/04", false},
    {"Set Plays (5 clips)", "2024/05/06", true},
    {"ラインアウト分析", "2024/05/08", false},
    {"vs Nagoya Rangers", "2024/05/11", false},
    {"トライ集 (21 clips)", "2024/05/13", true},
    {"A/B テスト: 前半", "2024/05/15", false},
    {"vs 北陸ウイングス", "2024/05/18", false},
    {"Breakdown Work (9 clips)", "2024/05/20", true},
    {"バックス連携練習", "2024/05/22", false},
    {"vs Sendai Storm", "2024/05/25", false},
    {"ペナルティ集（14 クリップ）", "2024/05/27", true},
    {"スラッシュ 1/2", "2024/05/29", false},
    {"vs 九州レッズ", "2024/06/01", false},
    {"Kicking Game (7 clips)", "2024/06/03", true},
    {"ディフェンス練習 6月", "2024/06/05", false},
    {"vs Yokohama Tide", "2024/06/08", false},
    {"Season Highlights (30 clips)", "2024/06/10", true},
    {"新人戦 vs 南高校", "2024/06/12", false},
    {"Coaches' Cut", "2024/06/14", false},
};

} // namespace

Library demoLibrary() {
    Library library;
    library.team = QStringLiteral("Hakuto RFC");
    int index = 0;
    for (const DemoRow& row : demoRows) {
        Item item;
        item.title = QString::fromUtf8(row.title);
        item.date = QString::fromUtf8(row.date);
        item.kind = row.playlist ? QStringLiteral("プレイリスト") : QStringLiteral("映像");
        item.extension = row.playlist ? QStringLiteral("mp4") : QStringLiteral("mov");
        // The remainder runs 0, 2, 4, 1, 3 and repeats, so the first five items take 3, 5, 7, 4
        // and 6 seconds, the same on each call.
        item.seconds = 3.0 + (index * 7 % 5); // 3 to 7 seconds, varied
        library.items.push_back(item);
        ++index;
    }
    return library;
}

QString defaultDownloadFolder() {
    // The generic location has no application name in it, so the path does not depend on what the
    // running program is called.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Sportscode-sim/Downloads");
}

std::unique_ptr<Sportscode> makeDemo(const pelorin::Clock& clock) {
    // The simulator keeps a reference to the clock, so the clock must outlive it.
    auto simulator = std::make_unique<Sportscode>(clock, defaultDownloadFolder());
    simulator->load(demoLibrary());
    // A new simulator starts trusted with a prompt that grants nothing, so both settings have to
    // be changed here.
    simulator->setTrusted(false);
    simulator->setPromptGrants(true);
    return simulator;
}

} // namespace sim
