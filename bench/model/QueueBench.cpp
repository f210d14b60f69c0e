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

using namespace pelorin;

namespace {

FilmList library(int count) {
    FilmList films;
    for (int i = 0; i < count; ++i)
        films.append(Film(
            QString("libraryDataIndicator-%1").arg(i),
            QString::fromUtf16(u"第%1節 試合 Match %2 (%3 clips)").arg(i % 40).arg(i).arg(i % 9),
            "2024/05/01", u"映像"_qs, i % 3 == 0, u"未選択"_qs));
    return films;
}

// Persist goes through a real model restored from a saved list of that size.
void BM_Persist5000(benchmark::State& state) {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    ManualClock clock;
    {
        QueueModel writer(SCUI(tree), clock, dir.path());
        writer.status("none", "");
    }
    QFile f(dir.filePath("queue.json"));
    f.open(QIODevice::WriteOnly);
    f.write(encodeFilms(library(5000)));
    f.close();
    QueueModel model(SCUI(tree), clock, dir.path());
    for (auto _ : state)
        model.persist();
}
BENCHMARK(BM_Persist5000)->Unit(benchmark::kMillisecond);

void BM_Search10000(benchmark::State& state) {
    const FilmList films = library(10000);
    for (auto _ : state) {
        const TitleSearch search(u"match 12"_qs);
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

// persist() of 5,000 items against the bare I/O of the same bytes, alternated in one run;
// the figure is the ratio of the medians.
void BM_PersistVersusBareIO(benchmark::State& state) {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    ManualClock clock;
    const QByteArray bytes = encodeFilms(library(5000));
    writeFileAtomically(dir.filePath("queue.json"), bytes);
    QueueModel model(SCUI(tree), clock, dir.path());
    const QByteArray barePath = QFile::encodeName(dir.filePath("bare.json"));
    const QByteArray folder = QFile::encodeName(dir.path());
    std::vector<double> persist, bare, durable, encode;
    for (auto _ : state) {
        persist.push_back(millisecondsOf([&] { model.persist(); }));
        bare.push_back(millisecondsOf([&] { writeBare(barePath, bytes); }));
        durable.push_back(millisecondsOf([&] { writeBareDurable(barePath, bytes, folder); }));
        encode.push_back(
            millisecondsOf([&] { benchmark::DoNotOptimize(encodeFilms(model.films())); }));
    }
    state.counters["encode_ms"] = median(encode);
    state.counters["persist_ms"] = median(persist);
    state.counters["bare_io_ms"] = median(bare);
    state.counters["ratio"] = median(persist) / median(bare);
    state.counters["bare_durable_ms"] = median(durable);
    state.counters["ratio_to_durable"] = median(persist) / median(durable);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PersistVersusBareIO)->Iterations(30)->Unit(benchmark::kMillisecond);

// The model's search over 10,000 titles against a plain case-insensitive contains over the
// same titles, alternated in one run; the figure is the ratio of the medians.
void BM_VisibleVersusContains(benchmark::State& state) {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    ManualClock clock;
    const FilmList films = library(10000);
    writeFileAtomically(dir.filePath("queue.json"), encodeFilms(films));
    QueueModel model(SCUI(tree), clock, dir.path());
    const QString query = u"match 12"_qs;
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
