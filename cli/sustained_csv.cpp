#include "cli/sustained_csv.h"

#include "engine/decimal_text.h"

namespace {

constexpr double kBytesPerMB = 1048576.0;
constexpr double kBytesPerGB = 1073741824.0;

} // namespace

std::string SustainedCsv(const RunRecord& record) {
    std::string csv = "ms,bytes,gbWritten,mbPerSecond\n";
    if (record.runs.empty() || record.runs[0].phases.empty()) return csv;
    PhaseSample previous;
    for (const PhaseSample& sample : record.runs[0].phases[0].samples) {
        std::string rate;
        if (sample.elapsedMs > previous.elapsedMs && sample.bytes >= previous.bytes)
            rate = FixedDecimal(static_cast<double>(sample.bytes - previous.bytes) / kBytesPerMB /
                                    ((sample.elapsedMs - previous.elapsedMs) / 1000.0),
                                1);
        csv += std::to_string(sample.elapsedMs) + "," + std::to_string(sample.bytes) + "," +
               FixedDecimal(static_cast<double>(sample.bytes) / kBytesPerGB, 3) + "," + rate + "\n";
        previous = sample;
    }
    return csv;
}
