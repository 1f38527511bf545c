/*
 * Turns the measured rounds into medians, ratios and verdicts, then renders them as console text
 * and as a JSON object. Summarize comes first: SummaryText and ResultsJson take the raw results
 * together with the summary, and the two must belong to the same comparison. PairText needs only a
 * single round, so it can be printed while later rounds are still to come. No state is kept
 * between calls and nothing is written to disk or screen here. Text and JSON each judge the
 * targets themselves from the shared constants, so a changed comparison has to be changed in both.
 */
#include "bench/bench_report.h"

#include <QJsonArray>
#include <algorithm>

namespace {

const char* Verdict(bool met) {
    return met ? "ok" : "MISSED";
}

// Divides by 1024 and keeps one decimal: 2560 KB becomes "2.5 MB".
QString MB(long kilobytes) {
    return QString::number(kilobytes / 1024.0, 'f', 1) + " MB";
}

// The part of the JSON that all three contenders share. Phases are keyed by name, which lets
// AddDeviceJson find and extend them afterwards. Counts are cast to double because that is how
// JSON numbers are held here; whole numbers stay exact up to 2^53.
QJsonObject RunJson(const ToolRun& run) {
    QJsonObject phases;
    for (int phase = 0; phase < kPhaseCount; ++phase)
        phases[kPhaseNames[phase]] =
            QJsonObject{{"mbPerSecond", run.mbPerSecond[phase]}, {"line", run.lines[phase]}};
    return {{"phases", phases},
            {"movedBytes", static_cast<double>(run.movedBytes)},
            {"runCpuSeconds", run.runCpuSeconds},
            {"processCpuSeconds", run.processCpuSeconds},
            {"peakRssKB", static_cast<double>(run.peakRssKB)}};
}

// Varnel's phases as its test folder's device saw them: the name (null for none) and the bytes
// it moved in each phase (null when unknown).
void AddDeviceJson(const ToolRun& run, QJsonObject& json) {
    json["device"] = run.device.isEmpty() ? QJsonValue() : QJsonValue(run.device);
    json["fileSystemType"] = run.fileSystemType;
    // toObject() hands out a copy, as does the lookup of a single phase below. Both have to be
    // stored back after the change, the phase into phases and phases into json, or the added
    // figures would be lost.
    QJsonObject phases = json["phases"].toObject();
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        QJsonObject figures = phases[kPhaseNames[phase]].toObject();
        figures["bytes"] = static_cast<double>(run.phaseBytes[phase]);
        // A device that moved nothing gives 0 and an unknown count gives null, so a reader of the
        // JSON can tell the two apart.
        figures["deviceBytes"] = run.deviceBytes[phase]
                                     ? QJsonValue(static_cast<double>(*run.deviceBytes[phase]))
                                     : QJsonValue();
        phases[kPhaseNames[phase]] = figures;
    }
    json["phases"] = phases;
}

// The device carried the phase: it moved at least the bytes the phase asked for.
bool Carried(const ToolRun& run, int phase) {
    // An unknown count is treated as not carried. Moving more than the phase asked for still
    // passes, since the counters also include other I/O on the device.
    return run.deviceBytes[phase] && *run.deviceBytes[phase] >= run.phaseBytes[phase];
}

// Returns 0 when nothing was moved, which avoids a division by zero. For example, 3 CPU seconds
// over 2 GB give 1.5.
double CpuSecondsPerGB(double cpuSeconds, double movedBytes) {
    return movedBytes > 0 ? cpuSeconds / (movedBytes / static_cast<double>(kBytesPerGB)) : 0;
}

} // namespace

// Takes its own copy because it sorts. An even count averages the two middle values: 4, 1, 3, 2 is
// sorted to 1, 2, 3, 4 and gives 2.5. No values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Works phase by phase for rates, ratios and times, then once over all rounds for CPU and memory.
// With no rounds every median and ratio comes out as 0.
BenchSummary Summarize(const BenchResults& results) {
    BenchSummary summary;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        // The pointer to member selects the contender, so one lambda serves all three. It reads
        // the loop's current phase by reference and is used only within this iteration.
        const auto rates = [&](ToolRun PairRecord::*tool) {
            std::vector<double> values;
            for (const PairRecord& pair : results.pairs)
                values.push_back((pair.*tool).mbPerSecond[phase]);
            return values;
        };
        // Divides within each round before taking the median, so a disk that is slow for a whole
        // round affects both sides of that round's ratio. Rounds of 100 against 100 and 50 against
        // 40 give 1.0 and 1.25, median 1.125; dividing the median rates, 75 by 70, would give
        // about 1.071 instead.
        const auto ratios = [&](ToolRun PairRecord::*other) {
            std::vector<double> values;
            for (const PairRecord& pair : results.pairs)
                values.push_back(pair.varnel.mbPerSecond[phase] / (pair.*other).mbPerSecond[phase]);
            // For an empty list both iterators equal end() and must not be dereferenced; the
            // checks below put 0 in their place.
            const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
            return RatioSummary{Median(values), lowest != values.end() ? *lowest : 0,
                                highest != values.end() ? *highest : 0};
        };
        // The phase time is worked back from bytes and rate: 32 MB at 640 MB/s is 50 ms. Rounds
        // with a rate of 0 are left out, as they have no time to derive. If none remains the
        // median is 0, which TickResolutionText takes as nothing to report.
        std::vector<double> varnelMs;
        for (const PairRecord& pair : results.pairs)
            if (pair.varnel.mbPerSecond[phase] > 0)
                varnelMs.push_back(static_cast<double>(pair.varnel.phaseBytes[phase]) /
                                   kBytesPerMB / pair.varnel.mbPerSecond[phase] * 1000);
        // Filled by position, so the order must follow the fields of PhaseSummary: Varnel, fio,
        // bare, then the ratios to fio and to bare. The neighbours share a type, so a swap would
        // compile and silently mislabel the figures.
        summary.phases[phase] = {
            Median(rates(&PairRecord::varnel)), Median(rates(&PairRecord::fio)),
            Median(rates(&PairRecord::bare)),   ratios(&PairRecord::fio),
            ratios(&PairRecord::bare),          Median(varnelMs)};
    }
    // CPU time and bytes are summed over the rounds before dividing. A round that moved more bytes
    // therefore weighs more than it would in a mean of per-round figures.
    double varnelCpu = 0;
    double varnelBytes = 0;
    double fioCpu = 0;
    double fioBytes = 0;
    for (const PairRecord& pair : results.pairs) {
        varnelCpu += pair.varnel.runCpuSeconds;
        varnelBytes += static_cast<double>(pair.varnel.movedBytes);
        fioCpu += pair.fio.runCpuSeconds;
        fioBytes += static_cast<double>(pair.fio.movedBytes);
    }
    summary.varnelCpuSecondsPerGB = CpuSecondsPerGB(varnelCpu, varnelBytes);
    summary.fioCpuSecondsPerGB = CpuSecondsPerGB(fioCpu, fioBytes);
    // Growth needs exactly two records, the smaller test size first, because the first is
    // subtracted from the second. The result can be negative.
    summary.haveMemory = results.memory.size() == 2;
    if (summary.haveMemory)
        summary.rssGrowthKB = results.memory[1].peakRssKB - results.memory[0].peakRssKB;
    return summary;
}

QString DeviceText(const BenchResults& results) {
    if (results.pairs.empty()) return {};
    // The first round's device and file system name stand for all rounds, since every round ran in
    // the same directory.
    const ToolRun& first = results.pairs.front().varnel;
    if (first.device.isEmpty())
        return "Device: none (" + first.fileSystemType +
               "): no counters tell what reached a disk\n";
    QString text = "Rounds whose Varnel phase the device " + first.device +
                   " carried (moved at least the phase's bytes; by the device's own counters, "
                   "so other processes' I/O on it counts too):";
    bool allCarried = true;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        int carried = 0;
        for (const PairRecord& pair : results.pairs)
            carried += Carried(pair.varnel, phase) ? 1 : 0;
        // A single round short in a single phase is enough to fail: 4/5 in one phase makes the
        // verdict at the end of the line MISSED, even with 5/5 in the others.
        allCarried = allCarried && carried == static_cast<int>(results.pairs.size());
        text += QString(" %1 %2/%3").arg(kPhaseNames[phase]).arg(carried).arg(results.pairs.size());
    }
    return text + " " + Verdict(allCarried) + "\n";
}

QString TickResolutionText(const BenchSummary& summary) {
    QString text;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const double ms = summary.phases[phase].varnelMs;
        // A time of 0 means none could be derived, so there is nothing to warn about. Exactly 100
        // ms already counts as long enough. A 50 ms phase is reported as resolved to 2.0 % against
        // a 3 % margin.
        if (ms <= 0 || ms >= kResolvedPhaseMs) continue;
        text += QString::asprintf("Varnel's %s phase lasted %.0f ms (median): its millisecond tick "
                                  "resolves it only to %.1f %%, too coarse to judge a %.0f %% "
                                  "margin; a larger --size-mb lengthens it.\n",
                                  kPhaseNames[phase], ms, 100 / ms, (1 - kMinRateRatio) * 100);
    }
    return text;
}

QString PairText(int pairNumber, const PairRecord& pair) {
    QString text = QString("round %1 ").arg(pairNumber);
    // Pointers keep the list from copying each ToolRun. The order here is the order of the columns
    // in the line, not the order in which the contenders ran.
    for (const auto& [name, run] : {std::pair{"Varnel", &pair.varnel},
                                    std::pair{"bare", &pair.bare}, std::pair{"fio", &pair.fio}}) {
        text += QString::asprintf(" %-6s", name);
        for (int phase = 0; phase < kPhaseCount; ++phase)
            text += QString::asprintf(" %s %7.1f", kPhaseNames[phase], run->mbPerSecond[phase]);
        // The string_view makes this compare characters; == between two char pointers would
        // compare addresses. The last contender gets no separator after it.
        text += name == std::string_view("fio") ? " MB/s" : " MB/s |";
    }
    // What Varnel's phases moved on the device, in percent of their bytes: below 100 in the
    // direct mode, the device did not carry the run.
    const ToolRun& varnel = pair.varnel;
    if (varnel.device.isEmpty()) return text + " | device: none (" + varnel.fileSystemType + ")";
    text += " | device " + varnel.device + " moved";
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const std::optional<std::uint64_t>& bytes = varnel.deviceBytes[phase];
        // Multiplies before dividing, since integer division would otherwise turn anything below
        // the full amount into 0. The result is rounded down: 999 of 1000 bytes shows as 99%. An
        // unknown count or a phase without bytes shows "?", which also avoids dividing by zero.
        text += bytes && varnel.phaseBytes[phase] > 0
                    ? QString::asprintf(" %llu%%", static_cast<unsigned long long>(
                                                       *bytes * 100 / varnel.phaseBytes[phase]))
                    : QString(" ?");
    }
    return text;
}

// Builds the whole report in reading order: conditions of the run, rate table, warnings on short
// phases, device check, memory if measured, CPU cost. Rate verdicts use the medians of the ratios,
// so they need not match a division of the two rates printed beside them.
QString SummaryText(const BenchResults& results, const BenchSummary& summary) {
    const BenchOptions& options = results.options;
    QString text;
    text += QString("Direct I/O (\"Disabled (default)\"), %1 MB test file, %2 KB blocks, random "
                    "phase %3, %4 round(s): Varnel's process (its phases and the bare loop's, "
                    "turn about first, reading Varnel's file) and fio, turn about first\n")
                .arg(options.testSizeMB)
                .arg(options.blockSizeKB)
                .arg(options.randomReadWrite ? "read/write against fio randrw 50/50"
                                             : "read only against fio randread")
                .arg(results.pairs.size());
    text +=
        QString("Directory %1 (%2%3), %4; all at nice %5 on CPU %6\n\n")
            .arg(results.directory, results.fileSystem,
                 results.ramDevice.isEmpty() ? QString() : ", a RAM device: " + results.ramDevice,
                 results.fioVersion)
            .arg(results.nice)
            .arg(results.cpu);
    text += "phase     Varnel MB/s  bare MB/s   fio MB/s   Varnel/bare  rounds from..to    "
            "Varnel/fio  rounds from..to   (target >= " +
            QString::number(kMinRateRatio, 'f', 2) + ")\n";
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const PhaseSummary& figures = summary.phases[phase];
        // The column widths match the heading above, so the two have to be changed together.
        // Verdicts use the unrounded ratio: 0.9696 prints as 0.970 and is still MISSED.
        text += QString::asprintf(
            "%-8s %12.1f %10.1f %10.1f   %8.3f %-6s %6.3f..%.3f   %8.3f %-6s %6.3f..%.3f\n",
            kPhaseNames[phase], figures.varnelMBPerSecond, figures.bareMBPerSecond,
            figures.fioMBPerSecond, figures.toBare.ratio,
            Verdict(figures.toBare.ratio >= kMinRateRatio), figures.toBare.lowestRatio,
            figures.toBare.highestRatio, figures.toFio.ratio,
            Verdict(figures.toFio.ratio >= kMinRateRatio), figures.toFio.lowestRatio,
            figures.toFio.highestRatio);
    }
    text += "(medians over the rounds; each ratio is the median of the rounds' ratios)\n";
    text += TickResolutionText(summary);
    text += DeviceText(results) + "\n";

    // haveMemory guarantees that both records exist, which makes the two indexed reads below
    // valid.
    if (summary.haveMemory) {
        const MemoryRecord& small = results.memory[0];
        const MemoryRecord& large = results.memory[1];
        // A plus sign is added by hand for zero and above, while a negative number brings its own
        // minus. The limit is exclusive: growth of exactly 2048 KB is MISSED.
        text += QString("Peak resident memory of one Varnel run: %1 at %2 MB, %3 at %4 MB: %5%6 KB "
                        "(target < %7 KB) %8\n")
                    .arg(MB(small.peakRssKB))
                    .arg(small.testSizeMB)
                    .arg(MB(large.peakRssKB))
                    .arg(large.testSizeMB)
                    .arg(summary.rssGrowthKB >= 0 ? "+" : "")
                    .arg(summary.rssGrowthKB)
                    .arg(kMaxRssGrowthKB)
                    .arg(Verdict(summary.rssGrowthKB < kMaxRssGrowthKB));
    }
    const double cpuRatio = summary.fioCpuSecondsPerGB > 0
                                ? summary.varnelCpuSecondsPerGB / summary.fioCpuSecondsPerGB
                                : 0;
    // Lower is better here, so the test is reversed from the rate targets, and the limit itself
    // still passes. Varnel at 0.220 against fio at 0.200 gives 1.10x and meets it.
    text += QString::asprintf("CPU seconds per GB moved: Varnel %.3f, fio %.3f: %.2fx (target <= "
                              "%.1fx) %s\n",
                              summary.varnelCpuSecondsPerGB, summary.fioCpuSecondsPerGB, cpuRatio,
                              kMaxCpuRatio, Verdict(cpuRatio <= kMaxCpuRatio));
    return text;
}

QJsonObject ResultsJson(const BenchResults& results, const BenchSummary& summary) {
    const BenchOptions& options = results.options;
    QJsonArray pairs;
    for (const PairRecord& pair : results.pairs) {
        // Only Varnel's run gets the device figures; the bare and fio objects of a round carry no
        // bytes or deviceBytes in their phases.
        QJsonObject varnel = RunJson(pair.varnel);
        AddDeviceJson(pair.varnel, varnel);
        pairs.append(QJsonObject{
            {"varnel", varnel}, {"bare", RunJson(pair.bare)}, {"fio", RunJson(pair.fio)}});
    }

    QJsonObject phases;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const PhaseSummary& figures = summary.phases[phase];
        // Both ratios of a phase go through this one lambda, so they get the same keys and are
        // judged against the same target.
        const auto ratioJson = [](const RatioSummary& ratio) {
            return QJsonObject{{"ratio", ratio.ratio},
                               {"lowestRatio", ratio.lowestRatio},
                               {"highestRatio", ratio.highestRatio},
                               {"met", ratio.ratio >= kMinRateRatio}};
        };
        phases[kPhaseNames[phase]] = QJsonObject{{"varnelMBPerSecond", figures.varnelMBPerSecond},
                                                 {"bareMBPerSecond", figures.bareMBPerSecond},
                                                 {"fioMBPerSecond", figures.fioMBPerSecond},
                                                 {"varnelToBare", ratioJson(figures.toBare)},
                                                 {"varnelToFio", ratioJson(figures.toFio)}};
    }

    // The "pairs" under settings is the number of rounds asked for, while the top-level "pairs"
    // holds the rounds themselves. The fioJob and bareLoop texts are fixed descriptions and not
    // taken from the runs, so a change to either job must be repeated here.
    QJsonObject result{
        {"startedAt", results.startedAt},
        {"directory", results.directory},
        {"fileSystem", results.fileSystem},
        {"ramDevice", results.ramDevice},
        {"fioVersion", results.fioVersion},
        {"settings",
         QJsonObject{{"cacheMode", "Disabled (default)"},
                     {"testSizeMB", options.testSizeMB},
                     {"blockSizeKB", options.blockSizeKB},
                     {"pairs", options.pairs},
                     {"randomMode", options.randomReadWrite ? "read/write vs randrw 50/50"
                                                            : "read only vs randread"},
                     {"fioJob", "--ioengine=psync --iodepth=1 --numjobs=1 --direct=1"},
                     {"bareLoop",
                      "open, write/read or pread at random, close; O_DIRECT; reads Varnel's "
                      "own test file"},
                     {"nice", results.nice},
                     {"cpu", results.cpu}}},
        {"pairs", pairs},
        {"phases", phases}};

    const double cpuRatio = summary.fioCpuSecondsPerGB > 0
                                ? summary.varnelCpuSecondsPerGB / summary.fioCpuSecondsPerGB
                                : 0;
    result["cpuSecondsPerGB"] = QJsonObject{{"varnel", summary.varnelCpuSecondsPerGB},
                                            {"fio", summary.fioCpuSecondsPerGB},
                                            {"ratio", cpuRatio},
                                            {"met", cpuRatio <= kMaxCpuRatio}};
    // Without memory runs the peakMemory key is absent, not null. Growth comes from peakRssKB;
    // vmHwmKB is recorded beside it but takes no part in the verdict.
    if (summary.haveMemory) {
        QJsonArray runs;
        for (const MemoryRecord& record : results.memory)
            runs.append(QJsonObject{{"testSizeMB", record.testSizeMB},
                                    {"peakRssKB", static_cast<double>(record.peakRssKB)},
                                    {"vmHwmKB", static_cast<double>(record.vmHwmKB)}});
        result["peakMemory"] = QJsonObject{{"runs", runs},
                                           {"growthKB", static_cast<double>(summary.rssGrowthKB)},
                                           {"met", summary.rssGrowthKB < kMaxRssGrowthKB}};
    }
    return result;
}
