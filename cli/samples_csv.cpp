/*
 * Flattens a record's samples into CSV text, choosing the columns by the record's kind. Both
 * layouts walk the samples in order and carry the previous one along, from which IntervalRate
 * works out the last column.
 */
#include "cli/samples_csv.h"

#include "engine/byte_units.h"
#include "engine/decimal_text.h"

namespace {

// An interval of no length would divide by zero, and a falling byte count has no rate, so both
// leave the cell empty. 10485760 bytes more after 500 ms give 10 MB / 0.5 s, "20.0".
std::string IntervalRate(const PhaseSample& previous, const PhaseSample& sample) {
    if (sample.elapsedMs <= previous.elapsedMs || sample.bytes < previous.bytes) return {};
    const double seconds = (sample.elapsedMs - previous.elapsedMs) / 1000.0;
    return FixedDecimal(Megabytes(sample.bytes - previous.bytes) / seconds, 1);
}

// One line per sample of each figure, named as the table names it.
std::string FigureSamplesCsv(const RunRecord& record) {
    std::string csv = "figure,ms,bytes,mbPerSecond\n";
    for (const ProfileFigureRecord& figure : record.figures) {
        const std::string name = ProfileFigureName(figure.figure, figure.transfer);
        // Starts anew for each figure, so that its first rate does not reach back into the figure
        // before.
        PhaseSample previous;
        for (const PhaseSample& sample : figure.result.samples) {
            csv += name + "," + std::to_string(sample.elapsedMs) + "," +
                   std::to_string(sample.bytes) + "," + IntervalRate(previous, sample) + "\n";
            previous = sample;
        }
    }
    return csv;
}

} // namespace

std::string SamplesCsv(const RunRecord& record) {
    if (record.kind == RecordKind::Profile) return FigureSamplesCsv(record);
    std::string csv = "run,phase,ms,bytes,mbPerSecond\n";
    for (std::size_t run = 0; run < record.runs.size(); ++run) {
        for (const PhaseRecord& phase : record.runs[run].phases) {
            // Declared inside the phase loop for the same reason: elapsed times and bytes are
            // compared within one phase only.
            PhaseSample previous;
            for (const PhaseSample& sample : phase.samples) {
                csv += std::to_string(run + 1) + "," + PhaseName(phase.phase) + "," +
                       std::to_string(sample.elapsedMs) + "," + std::to_string(sample.bytes) + "," +
                       IntervalRate(previous, sample) + "\n";
                previous = sample;
            }
        }
    }
    return csv;
}
