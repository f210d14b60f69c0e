#pragma once

#include <sys/resource.h>

// What the calling thread did between two points: CPU time spent, and how often it gave the
// processor up (waiting: sleeping, a lock, the disk) or had it taken (preempted by other work on
// the machine). A long gap of the window's thread with its own CPU time in it is our work; one
// with preemptions and little CPU is the machine's.
struct ThreadUsage {
    double cpuMs = 0;
    long waits = 0;
    long preemptions = 0;

    static ThreadUsage now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
        return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
    }
    ThreadUsage operator-(const ThreadUsage& before) const {
        return {cpuMs - before.cpuMs, waits - before.waits, preemptions - before.preemptions};
    }
};
