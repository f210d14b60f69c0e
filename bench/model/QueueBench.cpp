#include "AtomicFile.h"
#include "FilmJson.h"
#include "Median.h"
#include "QueueModel.h"
#include "TitleSearch.h"
#include "ax/MemoryTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

FilmList library(int count) {
    FilmList films;
    for (int i = 0; i < count; ++i)
        films.append(Film(
            QString("libraryDataIndicator-%1").arg(i),
            QString::fromUtf16(u"第%1節 試合 Match %2 (%3 clips)").arg(i % 40).arg(i).arg(i % 9),
            "2024/05/01", u"映像"_s, i % 3 == 0, u"未選択"_s));
    return films;
}

// A real model restored from a saved list of `count` items.
struct SavedModel {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    std::unique_ptr<QueueModel> model;

    explicit SavedModel(int count) {
        writeFileAtomically(dir.filePath("queue.json"), encodeFilms(library(count)));
        model = std::make_unique<QueueModel>(SCUI(tree, flag), clock, dir.path());
    }
};

// What one save of 5,000 items costs the window's thread: the hand-over alone, and an edit
// with its save (status() of the first item), once with the writer done and once with the
// writer still holding the previous list, so that the edit has to copy it first.
void BM_MainThreadCostOfASave5000(benchmark::State& state) {
    SavedModel saved(5000);
    QueueModel& model = *saved.model;
    const QString id = model.films().first().id;
    std::vector<double> handOver, edit, editWhileHeld;
    int flip = 0;
    for (auto _ : state) {
        const QString status = ++flip % 2 ? u"要確認"_s : u"未選択"_s;
        model.waitUntilSaved();
        handOver.push_back(millisecondsOf([&] { model.persist(); }));
        model.waitUntilSaved();
        edit.push_back(millisecondsOf([&] { model.status(id, status); }));
        model.waitUntilSaved();
        const FilmList held = model.films(); // as the writer holds the list it encodes
        editWhileHeld.push_back(millisecondsOf([&] { model.status(id, u"取得中"_s); }));
    }
    model.waitUntilSaved();
    state.counters["hand_over_ms"] = median(handOver);
    state.counters["edit_and_save_ms"] = median(edit);
    state.counters["edit_and_save_copying_ms"] = median(editWhileHeld);
}
BENCHMARK(BM_MainThreadCostOfASave5000)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_Search10000(benchmark::State& state) {
    const FilmList films = library(10000);
    for (auto _ : state) {
        const TitleSearch search(u"match 12"_s);
        int found = 0;
        for (const Film& f : films)
            found += search.matches(f.title);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Search10000)->Unit(benchmark::kMillisecond);

// The bare I/O of the same bytes: write, fdatasync, rename.
void writeBare(const QByteArray& path, const QByteArray& data) {
    const QByteArray temporary = path + ".bare";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data.constData(), size_t(data.size())) != data.size() ||
        ::fdatasync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(temporary.constData(), path.constData()) != 0)
        std::abort();
}

// The same, and then the folder synced, as a durable rename needs (persist does this too).
void writeBareDurable(const QByteArray& path, const QByteArray& data, const QByteArray& folder) {
    writeBare(path, data);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

// A whole save of 5,000 items (hand-over, encoding on the writer's thread, the durable atomic
// write) against the bare I/O of the same bytes, alternated in one run; the figures are the
// ratios of the medians.
void BM_PersistVersusBareIO(benchmark::State& state) {
    SavedModel saved(5000);
    QueueModel& model = *saved.model;
    const QByteArray bytes = encodeFilms(model.films());
    const QByteArray barePath = QFile::encodeName(saved.dir.filePath("bare.json"));
    const QByteArray folder = QFile::encodeName(saved.dir.path());
    const QString path = model.historyPath();
    // The same model's saves with a write that does nothing: hand-over, encoding, wake-ups.
    QTemporaryDir otherDir;
    writeFileAtomically(otherDir.filePath("queue.json"), bytes);
    QueueModel withoutDisk(
        SCUI(saved.tree, saved.flag), saved.clock, otherDir.path(),
        [](const QString&, const QByteArray&) { return std::optional<QString>(); });
    std::vector<double> persist, bare, durable, encode, atomic, withoutIO;
    for (auto _ : state) {
        withoutIO.push_back(millisecondsOf([&] {
            withoutDisk.persist();
            withoutDisk.waitUntilSaved();
        }));
        const auto measurePersist = [&] {
            persist.push_back(millisecondsOf([&] {
                model.persist();
                model.waitUntilSaved();
            }));
        };
        const auto measureDurable = [&] {
            durable.push_back(millisecondsOf([&] { writeBareDurable(barePath, bytes, folder); }));
        };
        // Each first by turns, so that neither always pays for what the other left to commit.
        if (persist.size() % 2 == 0) {
            measurePersist();
            measureDurable();
        } else {
            measureDurable();
            measurePersist();
        }
        atomic.push_back(millisecondsOf([&] { writeFileAtomically(path, bytes); }));
        bare.push_back(millisecondsOf([&] { writeBare(barePath, bytes); }));
        encode.push_back(
            millisecondsOf([&] { benchmark::DoNotOptimize(encodeFilms(model.films())); }));
    }
    state.counters["encode_ms"] = median(encode);
    state.counters["persist_ms"] = median(persist);
    state.counters["atomic_write_ms"] = median(atomic);
    state.counters["persist_without_io_ms"] = median(withoutIO);
    state.counters["bare_io_ms"] = median(bare);
    state.counters["ratio"] = median(persist) / median(bare);
    state.counters["bare_durable_ms"] = median(durable);
    state.counters["ratio_to_durable"] = median(persist) / median(durable);
    // Each save against the durable write beside it: steadier while the disk's speed drifts.
    std::vector<double> paired;
    for (std::size_t i = 0; i < persist.size(); ++i)
        paired.push_back(persist[i] / durable[i]);
    state.counters["paired_ratio_to_durable"] = median(paired);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PersistVersusBareIO)->Iterations(100)->Unit(benchmark::kMillisecond);

// A run that saved 1,000 items has added 1,000 lines to the record beside the list: a save of
// the list of those 1,000 items, the durable write included, costs what it costs a model whose
// record is empty (the two alternated in one run; `ratio` is the ratio of the medians), and
// finishing an item costs the window's thread what its status change alone would (the record's
// line goes to the writer's thread).
void BM_ListSaveAfterARunOf1000(benchmark::State& state) {
    SavedModel fresh(1000);
    SavedModel ran(1000);
    const FilmList films = ran.model->films();
    for (const Film& f : films)
        ran.model->record().add({f.id, f.title, f.date, f.kind,
                                 ran.dir.filePath(f.title + u".mov"_s), 0, ran.clock.now(),
                                 ran.clock.now(), u"KOVA U18"_s});
    ran.model->waitUntilSaved();
    const QString id = films.first().id;
    std::vector<double> withoutRecord, withRecord, statusAlone, statusAndLine, lineOnWriter;
    int flip = 0;
    for (auto _ : state) {
        const auto save = [](QueueModel& model) {
            return millisecondsOf([&] {
                model.persist();
                model.waitUntilSaved();
            });
        };
        // Each first by turns, so that neither always pays for what the other left to commit.
        if (++flip % 2) {
            withoutRecord.push_back(save(*fresh.model));
            withRecord.push_back(save(*ran.model));
        } else {
            withRecord.push_back(save(*ran.model));
            withoutRecord.push_back(save(*fresh.model));
        }
        QueueModel& model = *ran.model;
        const QString status = flip % 2 ? u"要確認"_s : u"未選択"_s;
        model.waitUntilSaved();
        statusAlone.push_back(millisecondsOf([&] { model.status(id, status); }));
        model.waitUntilSaved();
        const Film& f = films.first();
        statusAndLine.push_back(millisecondsOf([&] {
            model.status(id, u"完了・拡張子非表示"_s);
            model.record().add({f.id, f.title, f.date, f.kind, ran.dir.filePath(u"x.mov"_s), 0,
                                ran.clock.now(), ran.clock.now(), u"KOVA U18"_s});
        }));
        lineOnWriter.push_back(millisecondsOf([&] { model.waitUntilSaved(); }));
    }
    state.counters["list_save_ms"] = median(withoutRecord);
    state.counters["list_save_after_run_ms"] = median(withRecord);
    state.counters["ratio"] = median(withRecord) / median(withoutRecord);
    state.counters["status_ms"] = median(statusAlone);
    state.counters["status_and_record_ms"] = median(statusAndLine);
    state.counters["main_thread_ratio"] = median(statusAndLine) / median(statusAlone);
    state.counters["save_and_line_on_writer_ms"] = median(lineOnWriter);
}
BENCHMARK(BM_ListSaveAfterARunOf1000)->Iterations(100)->Unit(benchmark::kMillisecond);

// The model's search over 10,000 titles against a plain case-insensitive contains over the
// same titles, alternated in one run; the figure is the ratio of the medians.
void BM_VisibleVersusContains(benchmark::State& state) {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    const FilmList films = library(10000);
    writeFileAtomically(dir.filePath("queue.json"), encodeFilms(films));
    QueueModel model(SCUI(tree, flag), clock, dir.path());
    const QString query = u"match 12"_s;
    model.setQuery(query);
    std::vector<double> visible, contains;
    qsizetype shown = 0, found = 0;
    for (auto _ : state) {
        visible.push_back(millisecondsOf([&] { shown = model.visible().size(); }));
        contains.push_back(millisecondsOf([&] {
            found = 0;
            for (const Film& f : films)
                found += f.title.contains(query, Qt::CaseInsensitive);
        }));
    }
    if (shown != found)
        state.SkipWithError("the two searches disagree");
    state.counters["visible_ms"] = median(visible);
    state.counters["contains_ms"] = median(contains);
    state.counters["ratio"] = median(visible) / median(contains);
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_VisibleVersusContains)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
