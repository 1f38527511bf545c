/*
 * Reduces a record's runs to one figure per phase: the rates of complete runs are collected, each
 * rounded to one decimal, and their median is taken.
 */
#include "engine/record_median.h"

#include "engine/decimal_text.h"

#include <algorithm>

std::optional<double> MedianOfValues(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    // Four values give middle 2, so elements 1 and 2 are averaged; an even, non-empty count keeps
    // middle - 1 from wrapping.
    return (values[middle - 1] + values[middle]) / 2;
}

// Of the rates as the result lines print them, so that the median of 83.0 and 83.0 is 83.0.
std::optional<double> MedianMBPerSecond(const RunRecord& record, TimedPhase phase) {
    std::vector<double> rates;
    for (const MeasuredRun& run : record.runs) {
        if (!run.Complete()) continue;
        for (const PhaseRecord& measured : run.phases)
            if (measured.phase == phase && measured.mbPerSecond)
                rates.push_back(RoundedDecimal(*measured.mbPerSecond, 1));
    }
    return MedianOfValues(std::move(rates));
}
