#pragma once

#include <initializer_list>
#include <random>

namespace campaign {

// The random choices of one randomized run, all drawn from one seeded generator so that a
// run's seed replays it exactly.
class SeededChoices {
public:
    explicit SeededChoices(unsigned seed)
        : rng_(seed) {}

    template <class T> T pick(std::initializer_list<T> options) {
        std::uniform_int_distribution<std::size_t> d(0, options.size() - 1);
        return *(options.begin() + d(rng_));
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double fraction() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    bool chance(double p) { return fraction() < p; }

private:
    std::mt19937 rng_;
};

} // namespace campaign
