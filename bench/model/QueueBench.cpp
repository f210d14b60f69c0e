#include "FilmJson.h"
#include "QueueModel.h"
#include "TitleSearch.h"
#include "ax/MemoryTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

