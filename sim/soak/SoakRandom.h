#pragma once
// SoakRandom: the soak's one source of chance. The same seed gives the same stream of
// numbers on every machine and with every standard library: the generator is the standard
// 64-bit Mersenne twister, whose output is fixed by the standard, and every draw below is
// computed from its raw output here (the library's distributions may differ between
// implementations).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>

namespace soak {

class SoakRandom {
public:
    explicit SoakRandom(std::uint64_t seed) : m_engine(seed) {}

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(m_engine() >> 11) * 0x1p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform in [0, n); n > 0.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(unit() * static_cast<double>(n)); }
    bool chance(double p) { return unit() < p; }
    // Exponentially distributed with this mean.
    double exponential(double mean) { return -mean * std::log1p(-unit()); }
    // An index chosen with the given weights (not all zero).
    std::size_t weighted(const double* weights, std::size_t count)
    {
        double total = 0;
        for (std::size_t i = 0; i < count; ++i)
            total += weights[i];
        double r = unit() * total;
        for (std::size_t i = 0; i < count; ++i) {
            if (r < weights[i])
                return i;
            r -= weights[i];
        }
        return count - 1;
    }
    template <class T>
    T pick(std::initializer_list<T> items)
    {
        return items.begin()[below(items.size())];
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace soak
