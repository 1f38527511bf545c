/*
 * Runs Varnel and fio in alternating rounds on one directory, reduces the rounds to medians and
 * ratios, and reports them as text and JSON. RunDepthComparison collects one DepthRound per round;
 * SummarizeDepth turns the list into a DepthSummary, which the text and the JSON both draw on, so
 * the two show the same figures. The directory and the optional RAM device live only as long as
 * the rounds; the summary is made after they are gone. Errors thrown on the way end the comparison
 * without a summary of the rounds already done.
 */
#include "bench/depth_comparison.h"

#include "bench/bench_directory.h"
#include "bench/bench_error.h"
#include "bench/bench_report.h"
#include "bench/child_process.h"
#include "bench/fio_run.h"
#include "bench/ram_device.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStorageInfo>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Flushes after each line, because stdout is buffered in blocks when it goes to a pipe or a file
// and progress would otherwise show up late.
void Say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Divides the summed CPU by the summed bytes, so a round weighs by what it moved. Two rounds of 2
// s each, moving 1 GB and 3 GB, give 4 / 4 = 1.0 s per GB; averaging the rounds' own figures would
// give 1.33. The member pointer picks the tool. Without bytes the result is 0.
double CpuPerGB(const std::vector<DepthRound>& rounds, DepthToolRun DepthRound::*tool) {
    double cpu = 0;
    double bytes = 0;
    for (const DepthRound& round : rounds) {
        cpu += (round.*tool).cpuSeconds;
        bytes += static_cast<double>((round.*tool).movedBytes);
    }
    return bytes > 0 ? cpu / (bytes / static_cast<double>(kBytesPerGB)) : 0;
}

// Used for single runs and for medians alike. The in-flight figure is computed here from the
// operations per second and the mean latency, not stored.
QJsonObject PhaseJson(const DepthPhase& phase) {
    return {{"mbPerSecond", phase.mbPerSecond},
            {"operationsPerSecond", phase.operationsPerSecond},
            {"p50Us", phase.p50Us},
            {"p99Us", phase.p99Us},
            {"meanUs", phase.meanUs},
            {"inFlight", phase.InFlight()}};
}

QJsonObject ToolJson(const DepthToolRun& run) {
    QJsonObject phases;
    for (int phase = 0; phase < kPhaseCount; ++phase)
        phases[kPhaseNames[phase]] = PhaseJson(run.phases[phase]);
    // The byte count becomes a double because that is how it is handed to JSON; whole numbers stay
    // exact up to 2^53.
    QJsonObject json{{"phases", phases},
                     {"movedBytes", static_cast<double>(run.movedBytes)},
                     {"cpuSeconds", run.cpuSeconds}};
    // The first phase's command line stands for them all: RunFioAtDepth fills one per phase,
    // RunVarnelAtDepth none, so Varnel's object has no "commands" key.
    if (!run.commands[0].isEmpty()) {
        QJsonObject commands;
        for (int phase = 0; phase < kPhaseCount; ++phase)
            commands[kPhaseNames[phase]] = QJsonArray::fromStringList(run.commands[phase]);
        json["commands"] = commands;
    }
    return json;
}

} // namespace

// Compares the queues before the latencies. With 32 in flight against 40 the queue ratio is 0.8,
// which is 0.2 away from 1 and beyond 0.15, so the text calls the latencies not comparable
// whatever their ratio. With 38 against 40 it is 0.95, and the latency ratio decides between
// "agree" and "differ".
QString LatencyAgreementText(const DepthPhase& varnel, const DepthPhase& fio) {
    // Keeps zero out of both divisions below.
    if (fio.meanUs <= 0 || varnel.InFlight() <= 0 || fio.InFlight() <= 0) return "no latency";
    const double ratio = varnel.meanUs / fio.meanUs;
    const QString figure = QString::number(ratio, 'f', 2);
    const double queues = varnel.InFlight() / fio.InFlight();
    if (std::abs(queues - 1) > kLatencyAgreement)
        return QString("%1, not comparable: Varnel held %2 in flight, fio %3, so each tool's "
                       "queue sets its latency")
            .arg(figure)
            .arg(varnel.InFlight(), 0, 'f', 1)
            .arg(fio.InFlight(), 0, 'f', 1);
    return QString("%1 with alike queues (%2 and %3 in flight): %4")
        .arg(figure)
        .arg(varnel.InFlight(), 0, 'f', 1)
        .arg(fio.InFlight(), 0, 'f', 1)
        .arg(std::abs(ratio - 1) <= kLatencyAgreement ? "agree within 15 %"
                                                      : "differ by more than 15 %");
}

// Takes each figure's median on its own, so a phase's medians may come from different rounds.
// InFlight() on such a phase is the product of two medians, not the median of the rounds'
// in-flight figures.
DepthSummary SummarizeDepth(const std::vector<DepthRound>& rounds) {
    DepthSummary summary;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        // Two member pointers select the tool and the figure, so one lambda serves them all; phase
        // is captured by reference from the loop.
        const auto median = [&](DepthToolRun DepthRound::*tool, double DepthPhase::*figure) {
            std::vector<double> values;
            for (const DepthRound& round : rounds)
                values.push_back((round.*tool).phases[phase].*figure);
            return Median(values);
        };
        const auto medians = [&](DepthToolRun DepthRound::*tool) {
            // The order must follow DepthPhase's declaration. All six fields are doubles, so a
            // swapped pair would compile and mislabel the figures.
            return DepthPhase{median(tool, &DepthPhase::mbPerSecond),
                              median(tool, &DepthPhase::operationsPerSecond),
                              median(tool, &DepthPhase::p50Us),
                              median(tool, &DepthPhase::p99Us),
                              median(tool, &DepthPhase::bytes),
                              median(tool, &DepthPhase::meanUs)};
        };
        // Ratios are taken within a round, where both tools ran close together in time, and only
        // then reduced to a median. Varnel at 100, 200 and 300 MB/s against fio at 50, 400 and 200
        // gives 2, 0.5 and 1.5, hence 1.5, while the medians' own ratio is 200 / 200 = 1. A round
        // without a fio rate is left out.
        std::vector<double> ratios;
        for (const DepthRound& round : rounds)
            if (round.fio.phases[phase].mbPerSecond > 0)
                ratios.push_back(round.varnel.phases[phase].mbPerSecond /
                                 round.fio.phases[phase].mbPerSecond);
        summary.varnel[phase] = medians(&DepthRound::varnel);
        summary.fio[phase] = medians(&DepthRound::fio);
        summary.ratio[phase] = Median(ratios);
        // front() needs at least one round; with none the commands stay empty.
        if (!rounds.empty()) summary.fioCommands[phase] = rounds.front().fio.commands[phase];
    }
    summary.varnelCpuSecondsPerGB = CpuPerGB(rounds, &DepthRound::varnel);
    summary.fioCpuSecondsPerGB = CpuPerGB(rounds, &DepthRound::fio);
    return summary;
}

// Lays out the rates and latencies as a table, then the latency verdicts, fio's command lines and
// the CPU cost. The widths in the row format have to move together with the heading.
QString DepthSummaryText(const DepthShape& shape, const DepthSummary& summary) {
    QString text = QString("%1 KB blocks, %2 in flight on each of %3 thread(s), every phase %4 s "
                           "for each tool; medians:\n")
                       .arg(shape.sizes.blockSizeKB)
                       .arg(shape.depth)
                       .arg(shape.threads)
                       .arg(shape.secondsPerPhase);
    text += "phase   Varnel MB/s  Varnel IOPS   fio MB/s    fio IOPS  Varnel/fio   Varnel p50 "
            "/ p99 us   fio clat p50 / p99 us   mean us Varnel / fio lat   in flight Varnel / "
            "fio\n";
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const DepthPhase& varnel = summary.varnel[phase];
        const DepthPhase& fio = summary.fio[phase];
        // The star is decided on the unrounded ratio, so 0.996 prints as 1.00 and still gets one.
        // The unstarred case prints a space to keep the columns aligned.
        text += QString::asprintf(
            "%-6s %12.1f %12.0f %10.1f %11.0f %11.2f%s %10.1f / %-9.1f %10.1f / %-9.1f %12.1f / "
            "%-9.1f %10.1f / %.1f\n",
            kPhaseNames[phase], varnel.mbPerSecond, varnel.operationsPerSecond, fio.mbPerSecond,
            fio.operationsPerSecond, summary.ratio[phase],
            summary.ratio[phase] >= kMinDepthRateRatio ? " " : "*", varnel.p50Us, varnel.p99Us,
            fio.p50Us, fio.p99Us, varnel.meanUs, fio.meanUs, varnel.InFlight(), fio.InFlight());
    }
    text += "(* below 1.0. Varnel's latency runs from an operation's hand-over to the kernel until "
            "Varnel learns of its completion, taken before anything more is queued; fio's whole "
            "latency (lat) spans the same, its clat leaves out the submission, and both hold the "
            "time a completion waits while fio fills its queue. In flight: IOPS times the mean "
            "latency, Little's law.)\n";
    text += "mean latency, Varnel/fio lat:\n";
    // Both texts go into a single arg() call, which substitutes them in one pass, so a percent
    // sign inside one is not taken for a place marker. The same holds for the commands below.
    for (int phase = 0; phase < kPhaseCount; ++phase)
        text += QString("  %1 %2\n")
                    .arg(QString(kPhaseNames[phase]).leftJustified(6),
                         LatencyAgreementText(summary.varnel[phase], summary.fio[phase]));
    text += "fio ran:\n";
    for (int phase = 0; phase < kPhaseCount; ++phase)
        text += QString("  %1 %2\n")
                    .arg(QString(kPhaseNames[phase]).leftJustified(6),
                         summary.fioCommands[phase].join(' '));
    // A fio figure of 0 leaves the ratio at 0 rather than dividing by it.
    const double cpuRatio = summary.fioCpuSecondsPerGB > 0
                                ? summary.varnelCpuSecondsPerGB / summary.fioCpuSecondsPerGB
                                : 0;
    text += QString("CPU seconds per GB: Varnel %1, fio %2, Varnel/fio %3%4\n")
                .arg(summary.varnelCpuSecondsPerGB, 0, 'f', 3)
                .arg(summary.fioCpuSecondsPerGB, 0, 'f', 3)
                .arg(cpuRatio, 0, 'f', 2)
                .arg(cpuRatio <= 1.0 ? "" : "  (more than fio)");
    return text;
}

// Keeps each round's figures next to the medians, so the summary can be worked out again from the
// file. The rounds stand in the order they ran.
QJsonObject DepthResultsJson(const DepthShape& shape, const QString& where,
                             const std::vector<DepthRound>& rounds, const DepthSummary& summary) {
    QJsonArray roundList;
    for (const DepthRound& round : rounds)
        roundList.append(
            QJsonObject{{"varnel", ToolJson(round.varnel)}, {"fio", ToolJson(round.fio)}});
    QJsonObject medians;
    for (int phase = 0; phase < kPhaseCount; ++phase)
        medians[kPhaseNames[phase]] = QJsonObject{{"varnel", PhaseJson(summary.varnel[phase])},
                                                  {"fio", PhaseJson(summary.fio[phase])},
                                                  {"ratio", summary.ratio[phase]}};
    return {{"where", where},
            {"testSizeMB", shape.sizes.testSizeMB},
            {"blockSizeKB", shape.sizes.blockSizeKB},
            {"depth", shape.depth},
            {"threads", shape.threads},
            {"secondsPerPhase", shape.secondsPerPhase},
            {"rounds", roundList},
            {"medians", medians},
            {"varnelCpuSecondsPerGB", summary.varnelCpuSecondsPerGB},
            {"fioCpuSecondsPerGB", summary.fioCpuSecondsPerGB}};
}

// Settles whether fio can be started before it makes a device or directory, then measures,
// summarizes and writes. The results file is opened only after the last round, so a failed or
// interrupted run leaves an earlier file as it was.
int RunDepthComparison(const BenchOptions& options) {
    const QString fioVersion = FioVersion(options.fioProgram);
    if (fioVersion.isEmpty()) {
        std::fprintf(stderr, "varnel_bench: %s cannot be started; scripts/setup.sh installs fio.\n",
                     qPrintable(options.fioProgram));
        // 77 is the value of kSkipExitCode in comparison.h: a smoke run without fio counts as
        // skipped, while a real comparison fails with 2.
        return options.smoke ? 77 : 2;
    }
    // The bench starts its own executable again for Varnel's part, so that both tools are measured
    // as child processes.
    const QString benchProgram = QCoreApplication::applicationFilePath();
    const DepthShape shape{{options.testSizeMB, options.blockSizeKB},
                           options.depth,
                           options.threads,
                           options.secondsPerPhase};
    InstallInterruptHandler();
    try {
        std::vector<DepthRound> rounds;
        QString where;
        {
            // Declared before the directory that lies on it, and so destroyed after it, also when
            // an exception unwinds the block. It stays empty when no RAM device was asked for.
            std::optional<RamDevice> ramDevice;
            QString directoryPath = options.directory;
            if (!options.ramDevice.isEmpty()) {
                // The size is multiplied in 64 bits: 4096 MB times 1048576 is 4294967296, one more
                // than 32 bits hold.
                ramDevice.emplace(
                    RamDevice::KindNamed(options.ramDevice),
                    RamDevice::SizeFor(std::uint64_t{1048576} *
                                       static_cast<std::uint64_t>(options.testSizeMB)));
                directoryPath = ramDevice->MountPoint();
                Say("Made " + ramDevice->Description() + ", ext4 on " + directoryPath);
            }
            BenchDirectory directory(directoryPath);
            const QStorageInfo storage(directory.Path());
            where = directory.Path() + " (" + QString::fromUtf8(storage.fileSystemType()) + " on " +
                    (ramDevice ? ramDevice->Description() : QString::fromUtf8(storage.device())) +
                    ")";
            Say(QString("Varnel at depth against %1 --ioengine=io_uring in %2: %3 MB, %4 KB "
                        "blocks, depth %5, %6 thread(s), %7 s per phase, %8 round(s)")
                    .arg(fioVersion, where)
                    .arg(options.testSizeMB)
                    .arg(options.blockSizeKB)
                    .arg(options.depth)
                    .arg(options.threads)
                    .arg(options.secondsPerPhase)
                    .arg(options.pairs));
            // The order turns round every round, so that neither tool always finds the disk
            // fresh.
            for (int number = 1; number <= options.pairs; ++number) {
                // Both lambdas write into this round by reference, and it joins the list only at
                // the end of the pass, so the list holds no half-measured round.
                DepthRound round;
                const auto runVarnel = [&] {
                    round.varnel = RunVarnelAtDepth(benchProgram, directory.Path(), shape);
                    directory.CheckClean("Varnel");
                };
                const auto runFio = [&] {
                    round.fio = RunFioAtDepth(options.fioProgram, directory.FioFileName(), shape);
                    directory.CheckClean("fio");
                };
                // Odd rounds start with Varnel. Three rounds run Varnel-fio, fio-Varnel,
                // Varnel-fio; an even number gives both tools the first place equally often.
                if (number % 2 == 1) {
                    runVarnel();
                    runFio();
                } else {
                    runFio();
                    runVarnel();
                }
                // Checked before the round is printed and stored, so figures taken while an
                // interrupt came in are dropped.
                if (InterruptRequested()) throw BenchError("Interrupted.");
                QString line = QString("round %1:").arg(number);
                for (int phase = 0; phase < kPhaseCount; ++phase)
                    line += QString("  %1 %2/%3 MB/s")
                                .arg(kPhaseNames[phase])
                                .arg(round.varnel.phases[phase].mbPerSecond, 0, 'f', 1)
                                .arg(round.fio.phases[phase].mbPerSecond, 0, 'f', 1);
                Say(line + "  (Varnel/fio)");
                rounds.push_back(round);
            }
            // Reached only when the rounds are complete; an exception skips it and leaves the
            // clearing up to the destructors.
            directory.Close();
        }
        const DepthSummary summary = SummarizeDepth(rounds);
        Say("\n" + DepthSummaryText(shape, summary));
        QFile file(options.jsonPath);
        // A results file that cannot be written turns the run into a failure, although the summary
        // has already been printed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(QJsonDocument(DepthResultsJson(shape, where, rounds, summary)).toJson()) < 0)
            throw BenchError("Cannot write " + options.jsonPath);
        Say("Figures written to " + options.jsonPath);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnel_bench: %s\n", error.what());
        // An interrupt may surface as some other error, such as a child that failed, so the exit
        // code asks for the interrupt itself. 130 is the shell's convention of 128 plus SIGINT's
        // 2.
        return InterruptRequested() ? 130 : 1;
    }
}
