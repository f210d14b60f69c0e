#pragma once

#include <QString>
#include <vector>

namespace sim {

// One item of the simulated Team Library: the three cells of its row, and how it downloads.
struct Item {
    Item() = default;
    Item(QString title_, QString date_ = {}, QString kind_ = QStringLiteral("映像"))
        : title(std::move(title_))
        , date(std::move(date_))
        , kind(std::move(kind_)) {}

    QString title;
    QString date;
    QString kind = QStringLiteral("映像");
    // The saved file is named title + "." + extension.
    QString extension = QStringLiteral("mov");
    // How long the transfer takes, from the Download press to a full progress bar.
    double seconds = 4.0;
    // The saved file's size in bytes, when larger than its one line of text; the file is
    // extended sparsely, so a test's gigabytes take no room on the disk.
    qint64 bytes = 0;
    // The row's stable identifier ("libraryDataIndicator-…"). Left empty, addItem assigns
    // one; it also addresses the item from tests when rows show no identifier.
    QString identifier;
};

// One team's library.
struct Library {
    QString team = QStringLiteral("Team A");
    std::vector<Item> items;
};

// The library the program's default simulator shows: one team, videos and playlists with
// Japanese and English titles, transfers of a few seconds each.
Library demoLibrary();

// Where the default simulator saves its files: a folder of its own below the user's data
// folder, "…/Sportscode-sim/Downloads".
QString defaultDownloadFolder();

} // namespace sim
