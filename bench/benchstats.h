#pragma once
// The figures the benchmarks print: a median with its spread (the middle
// half, first to third quartile, and the whole range).
#include <QList>

#include <algorithm>
#include <cstdio>

namespace benchstats {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : (n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2);
}

inline void printSpread(const char *what, QList<double> v, const char *unit = "")
{
    if (v.isEmpty())
        return;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    std::printf("%s: median %.4f%s, quartiles %.4f..%.4f, range %.4f..%.4f (%lld runs)\n", what,
                median(v), unit, v.at(n / 4), v.at(std::min<qsizetype>(n - 1, (3 * n) / 4)),
                v.first(), v.last(), static_cast<long long>(n));
    std::fflush(stdout);
}

} // namespace benchstats
