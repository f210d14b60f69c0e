#pragma once

#include "ExtensionHider.h"
#include "Film.h"
#include "FilmJson.h"
#include "Printers.h"
#include "TextRules.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// The rules every randomized run must leave intact however it ended, whether the simulated
// application ran in this process or in another one across the bus.
namespace campaign {

namespace status = pelorin::status;

// Along the run's queue: finished and unticked items, at most one to check, then the rest
// still queued and ticked. Items that were not ticked are untouched. A run that started again
// by itself `resumes` times goes on past the item each stop left to check, so up to one more
// item to check for each resume lies among the finished ones.
inline void checkStatuses(const pelorin::FilmList& before, const pelorin::FilmList& after,
                          int resumes = 0) {
    ASSERT_EQ(after.size(), before.size());
    int phase = 0; // 0 finished, 1 the one to check, 2 queued
    int checks = 0;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const pelorin::Film& was = before[i];
        const pelorin::Film& is = after[i];
        if (!was.selected) {
            EXPECT_EQ(is, was) << "an unticked item changed: " << is.id.toStdString();
            continue;
        }
        const int p = is.status == status::finished ? 0 : is.status == status::needsCheck ? 1 : 2;
        if (p == 2) {
            EXPECT_EQ(is.status, status::queued) << is.id.toStdString();
        }
        if (p == 1 && checks < resumes) {
            ++checks; // a stop the run resumed after: finished items may follow it
            EXPECT_EQ(phase, 0) << "statuses out of order at " << is.id.toStdString();
            EXPECT_EQ(is.selected, true) << is.id.toStdString();
            continue;
        }
        EXPECT_GE(p, phase) << "statuses out of order at " << is.id.toStdString();
        if (p == 1) {
            EXPECT_GT(p, phase) << "two items to check";
        }
        phase = p == 1 ? 2 : std::max(phase, p);
        EXPECT_EQ(is.selected, p != 0) << is.id.toStdString();
    }
}

// Download was pressed only with exactly one row selected, and only for an item the run took.
// `pressed` holds the rows selected at each press.
inline void checkPresses(const std::vector<QStringList>& pressed, const pelorin::FilmList& after) {
    QStringList handled;
    for (const pelorin::Film& f : after)
        if (f.status == status::finished || f.status == status::needsCheck)
            handled << f.id;
    for (const QStringList& selected : pressed) {
        ASSERT_EQ(selected.size(), 1) << "Download pressed without a single selection";
        EXPECT_TRUE(handled.contains(selected.first()))
            << "pressed for an item the run did not take: " << selected.first().toStdString();
    }
}

// An item is finished only when a saved file of its title reads back with its extension
// hidden.
inline void checkFiles(const pelorin::FilmList& after, const QStringList& savedFiles) {
    pelorin::XattrExtensionFlag flag;
    for (const pelorin::Film& f : after) {
        if (f.status != status::finished)
            continue;
        bool hidden = false;
        for (const QString& path : savedFiles)
            if (pelorin::normalizedLibraryTitle(QFileInfo(path).completeBaseName()) ==
                    pelorin::normalizedLibraryTitle(f.title) &&
                flag.read(path) == std::optional<bool>(true))
                hidden = true;
        EXPECT_TRUE(hidden) << "status::finished without a hidden extension: "
                            << f.title.toStdString();
    }
}

// The list on disk is the list in memory.
inline void checkSavedList(const QString& historyPath, const pelorin::FilmList& films) {
    QFile file(historyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << historyPath.toStdString();
    EXPECT_EQ(pelorin::decodeFilms(file.readAll()), films) << "queue.json differs";
}

// No item's Download was pressed twice.
inline void checkPressedOnce(const std::vector<QStringList>& pressed) {
    QStringList seen;
    for (const QStringList& selected : pressed)
        for (const QString& id : selected) {
            EXPECT_FALSE(seen.contains(id)) << "pressed twice: " << id.toStdString();
            seen << id;
        }
}

inline void checkAll(const pelorin::FilmList& before, const pelorin::FilmList& after,
                     const std::vector<QStringList>& pressed, const QStringList& savedFiles,
                     const QString& historyPath, int resumes = 0) {
    checkStatuses(before, after, resumes);
    checkPresses(pressed, after);
    checkFiles(after, savedFiles);
    checkSavedList(historyPath, after);
}

} // namespace campaign
