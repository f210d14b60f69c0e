#include <QCoreApplication>
#include <benchmark/benchmark.h>

// Benchmarks that use the queue model need an application object for its event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
