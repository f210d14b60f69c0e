#pragma once

#include <QtGlobal>

namespace bench {

// What the kernel says about one process: resident memory, threads and open descriptors.
struct ProcessFigures {
    double residentMB = 0;
    int threads = 0;
    int descriptors = 0;

    // Zeros when the process is gone.
    static ProcessFigures of(qint64 pid);
};

} // namespace bench
