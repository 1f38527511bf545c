/*
 * Carries one bare-loop run across a process boundary. RunBareOnce runs the loop and prints its
 * figures as JSON on standard output, with an exit code of 0, or prints the error on standard
 * error and returns 1. RunBareChild starts the program, checks how it ended, and only then parses
 * the output into a ToolRun. The key names and the order of the phases in both arrays must stay
 * the same on the two sides.
 */
#include "bench/bare_child.h"

#include "bench/bare_loop.h"
#include "bench/bench_error.h"
#include "bench/child_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <exception>

int RunBareOnce(const BenchOptions& options) {
    try {
        const ToolRun run = RunBareLoop(options.bareFile, {options.testSizeMB, options.blockSizeKB},
                                        options.randomReadWrite, options.nice);
        QJsonArray lines;
        QJsonArray rates;
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            lines.append(run.lines[phase]);
            rates.append(run.mbPerSecond[phase]);
        }
        // JSON numbers are read back as doubles, so movedBytes travels as one; whole numbers are
        // exact up to 2^53, about 9 million GB.
        const QJsonObject report{{"lines", lines},
                                 {"mbPerSecond", rates},
                                 {"movedBytes", static_cast<double>(run.movedBytes)},
                                 {"runCpuSeconds", run.runCpuSeconds}};
        // This line must stay the only text on standard output, since the parent parses the whole
        // of it as one JSON document.
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

ToolRun RunBareChild(const std::string& benchProgram, const QString& fileName,
                     const RunSizes& sizes, bool randomReadWrite, int nice) {
    const ChildProcessResult child = RunChildProcess(
        benchProgram,
        {"--bare-once", "--bare-file", fileName.toStdString(), "--size-mb",
         std::to_string(sizes.testSizeMB), "--block-kb", std::to_string(sizes.blockSizeKB),
         "--random", randomReadWrite ? "rw" : "read", "--nice", std::to_string(nice)},
        {});
    if (!child.Succeeded())
        throw BenchError(QString::fromStdString("The bare loop failed with " + child.Describe()));
    const QString output = QString::fromStdString(child.output).trimmed();
    // Text that is not a JSON object gives an empty object here, and its missing arrays have size
    // 0, so bad output ends at the size check below and not in a run full of zeros.
    const QJsonObject report = QJsonDocument::fromJson(output.toUtf8()).object();
    const QJsonArray lines = report["lines"].toArray();
    const QJsonArray rates = report["mbPerSecond"].toArray();
    if (lines.size() != kPhaseCount || rates.size() != kPhaseCount)
        throw BenchError("The bare loop printed no figures: " + output);

    ToolRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        run.lines[phase] = lines[phase].toString();
        run.mbPerSecond[phase] = rates[phase].toDouble();
    }
    run.movedBytes = static_cast<std::uint64_t>(report["movedBytes"].toDouble());
    run.runCpuSeconds = report["runCpuSeconds"].toDouble();
    // These two come from the parent's view of the child process, so they cover its startup and
    // exit as well; runCpuSeconds above is the loop's own share.
    run.processCpuSeconds = child.CpuSeconds();
    run.peakRssKB = child.PeakRssKB();
    return run;
}
