#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

// Medians of figures taken side by side in one run, for ratios that the machine's speed
// does not decide.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

template <class F> double millisecondsOf(F&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}
