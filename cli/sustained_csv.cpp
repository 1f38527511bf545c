/*
 * Writes the samples of a record's first phase as comma-separated rows, each with the speed since
 * the row before it.
 */
#include "cli/sustained_csv.h"

#include "engine/byte_units.h"
#include "engine/decimal_text.h"

namespace {} // namespace

std::string SustainedCsv(const RunRecord& record) {
    std::string csv = "ms,bytes,gbWritten,mbPerSecond\n";
    if (record.runs.empty() || record.runs[0].phases.empty()) return csv;
    PhaseSample previous;
    for (const PhaseSample& sample : record.runs[0].phases[0].samples) {
        std::string rate;
        // Two samples in one millisecond would divide by zero, so the rate stays empty; 52,428,800
        // more bytes in 100 ms give 50 / 0.1 = 500.0.
        if (sample.elapsedMs > previous.elapsedMs && sample.bytes >= previous.bytes)
            rate = FixedDecimal(Megabytes(sample.bytes - previous.bytes) /
                                    ((sample.elapsedMs - previous.elapsedMs) / 1000.0),
                                1);
        csv += std::to_string(sample.elapsedMs) + "," + std::to_string(sample.bytes) + "," +
               FixedDecimal(Gigabytes(sample.bytes), 3) + "," + rate + "\n";
        previous = sample;
    }
    return csv;
}
