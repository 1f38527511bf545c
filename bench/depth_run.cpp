/*
 * Builds the command lines that give Varnel and fio the same work, runs them as child processes
 * and turns their JSON into DepthPhase figures in common units. Varnel goes through its phases in
 * one process, while fio gets a process per phase, so fio's CPU and bytes are summed over its
 * jobs. Output that is missing, failed or without a needed figure throws BenchError, so the caller
 * gets a complete DepthToolRun or none.
 */
#include "bench/depth_run.h"

#include "bench/bench_error.h"
#include "bench/child_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

std::vector<std::string> Strings(const QStringList& list) {
    std::vector<std::string> strings;
    for (const QString& item : list)
        strings.push_back(item.toStdString());
    return strings;
}

// Parses from the first brace to the end of the output. Without a brace, or when the rest is not a
// JSON object, the error quotes the first 400 bytes, which is where a tool's own message is likely
// to stand.
QJsonObject JsonOutput(const QByteArray& output, const QString& what) {
    // fio may print notes before its JSON.
    const qsizetype start = output.indexOf('{');
    const QJsonDocument document =
        start < 0 ? QJsonDocument() : QJsonDocument::fromJson(output.mid(start));
    if (!document.isObject())
        throw BenchError(what + " gave no JSON: " + QString::fromUtf8(output.left(400)));
    return document.object();
}

// fio's percentiles are keyed by their value printed with six decimals.
double PercentileUs(const QJsonObject& direction, const char* key, Phase phase) {
    // A key missing at some level yields an empty object and at last an undefined value, so the
    // one check below covers the whole path.
    const QJsonValue value = direction["clat_ns"].toObject()["percentile"].toObject()[key];
    if (!value.isDouble())
        throw BenchError(QString("fio's %1 job gave no %2th percentile of its completion latency.")
                             .arg(kPhaseNames[phase], QString(key).section('.', 0, 0)));
    // Nanoseconds to microseconds: 85000 becomes 85.
    return value.toDouble() / 1000;
}

} // namespace

// The option names have to match what the bench's own command line accepts, since the child is
// this same program.
QStringList VarnelDepthArguments(const QString& directory, const DepthShape& shape) {
    return {"--varnel-at-depth-once",
            "--dir",
            directory,
            "--size-mb",
            QString::number(shape.sizes.testSizeMB),
            "--block-kb",
            QString::number(shape.sizes.blockSizeKB),
            "--depth",
            QString::number(shape.depth),
            "--threads",
            QString::number(shape.threads),
            "--seconds",
            QString::number(shape.secondsPerPhase)};
}

// The options shared by the phases come first; the switch adds the access pattern and the part of
// the file each job covers. shape.threads must be at least 1, as the slice is divided by it.
QStringList FioDepthArguments(Phase phase, const QString& fileName, const DepthShape& shape) {
    const std::int64_t blockBytes = shape.sizes.BlockBytes();
    // Each job's slice, in whole blocks; the last blocks of an uneven split stay untouched, as
    // Varnel's slices give them to its last thread.
    const std::int64_t sliceBytes = shape.sizes.BlockCount() / shape.threads * blockBytes;
    // With 1000 blocks and 3 threads a slice is 333 blocks, so the jobs start at blocks 0, 333 and
    // 666 and block 999 is left over. Dividing before multiplying keeps the slice a whole number
    // of blocks.
    QStringList arguments{QString("--name=varnel-bench-%1").arg(kPhaseNames[phase]),
                          "--filename=" + fileName,
                          QString("--bs=%1").arg(blockBytes),
                          "--ioengine=io_uring",
                          QString("--iodepth=%1").arg(shape.depth),
                          QString("--numjobs=%1").arg(shape.threads),
                          "--direct=1",
                          "--time_based",
                          QString("--runtime=%1").arg(shape.secondsPerPhase),
                          "--group_reporting",
                          "--output-format=json"};
    switch (phase) {
    case kWritePhase:
        // offset_increment moves each job on by its number times the slice, so the jobs don't
        // overlap; time_based has a job start its slice again when it ends before the time is up.
        arguments << "--rw=write" << QString("--size=%1").arg(sliceBytes)
                  << QString("--offset_increment=%1").arg(sliceBytes);
        break;
    case kReadPhase:
        arguments << "--rw=read" << QString("--size=%1").arg(sliceBytes)
                  << QString("--offset_increment=%1").arg(sliceBytes);
        break;
    case kRandomPhase: {
        // Positions drawn with repetition within the first tenth of the file, as Varnel draws
        // them.
        const std::int64_t regionBytes =
            std::max<std::int64_t>(shape.sizes.BlockCount() / 10, 1) * blockBytes;
        // No offset_increment here: the jobs share one region. It is at least one block, since 5
        // blocks / 10 would round down to 0. norandommap permits repeated positions, and
        // randrepeat=0 seeds each run differently.
        arguments << "--rw=randread"
                  << "--norandommap"
                  << "--randrepeat=0" << QString("--size=%1").arg(regionBytes);
        break;
    }
    }
    return arguments;
}

DepthPhase FioDepthFigures(const QByteArray& output, Phase phase) {
    const QJsonArray jobs = JsonOutput(output, "fio")["jobs"].toArray();
    // group_reporting merges the jobs into one entry, so another count means the figures below
    // would not cover the whole phase.
    if (jobs.size() != 1)
        throw BenchError(QString("fio's %1 job gave no figures").arg(kPhaseNames[phase]));
    const QJsonObject job = jobs[0].toObject();
    if (job["error"].toInt() != 0)
        throw BenchError(QString("fio's %1 job failed with error %2")
                             .arg(kPhaseNames[phase])
                             .arg(job["error"].toInt()));
    // fio files random reads under "read" too; only the write phase differs.
    const QJsonObject direction = job[phase == kWritePhase ? "write" : "read"].toObject();
    const double bytes = direction["io_bytes"].toDouble();
    const double runtimeMs = direction["runtime"].toDouble();
    // Absent keys read as 0, so this refuses them as well and keeps the division below from
    // meeting a zero runtime.
    if (runtimeMs <= 0 || bytes <= 0)
        throw BenchError(
            QString("fio's %1 job moved nothing in measurable time.").arg(kPhaseNames[phase]));
    // fio's whole latency (lat: submission and completion) spans what Varnel times.
    const QJsonValue meanNs = direction["lat_ns"].toObject()["mean"];
    if (!meanNs.isDouble())
        throw BenchError(QString("fio's %1 job gave no mean latency.").arg(kPhaseNames[phase]));
    // The values follow DepthPhase's field order. The runtime is in milliseconds, so 3000 divides
    // by 3; the mean is in nanoseconds, so 250000 becomes 250 us.
    return {bytes / kBytesPerMB / (runtimeMs / 1000),
            direction["iops"].toDouble(),
            PercentileUs(direction, "50.000000", phase),
            PercentileUs(direction, "99.000000", phase),
            bytes,
            meanNs.toDouble() / 1000};
}

// The outcome is tested first, so a failed phase reports its own error instead of a missing
// figure.
DepthPhase VarnelDepthFigures(const QJsonObject& phase, const QString& name) {
    if (phase["outcome"].toString() != "done")
        throw BenchError(
            QString("Varnel's %1 phase did not complete: %2").arg(name, phase["error"].toString()));
    // Rates use the time the phase really took, not the seconds asked for: 3000000000 ns is 3 s.
    const double seconds = phase["elapsedNs"].toDouble() / 1e9;
    if (seconds <= 0) throw BenchError(QString("Varnel's %1 phase took no time.").arg(name));
    return {phase["bytes"].toDouble() / kBytesPerMB / seconds,
            phase["operations"].toDouble() / seconds,
            phase["p50Us"].toDouble(),
            phase["p99Us"].toDouble(),
            phase["bytes"].toDouble(),
            phase["meanUs"].toDouble()};
}

DepthToolRun RunVarnelAtDepth(const QString& program, const QString& directory,
                              const DepthShape& shape) {
    const ChildProcessResult child =
        RunChildProcess(program.toStdString(), Strings(VarnelDepthArguments(directory, shape)));
    if (!child.Succeeded())
        throw BenchError(
            QString::fromStdString("Varnel's run at depth failed with " + child.Describe()));
    const QJsonArray phases =
        JsonOutput(QByteArray::fromStdString(child.output), "Varnel's run at depth")["phases"]
            .toArray();
    DepthToolRun run;
    // A phase that failed is the last one given, and says why.
    for (int phase = 0; phase < kPhaseCount && phase < phases.size(); ++phase) {
        run.phases[phase] = VarnelDepthFigures(phases.at(phase).toObject(), kPhaseNames[phase]);
        run.movedBytes += static_cast<std::uint64_t>(run.phases[phase].bytes);
    }
    if (phases.size() != kPhaseCount)
        throw BenchError("Varnel's run at depth did not give three phases.");
    // One process ran all the phases, so its CPU is taken once and cannot be split by phase.
    run.cpuSeconds = child.CpuSeconds();
    return run;
}

DepthToolRun RunFioAtDepth(const QString& fioProgram, const QString& fileName,
                           const DepthShape& shape) {
    // Deletes fio's file on every way out, including a throw from a failed job. It keeps a
    // reference to fileName, which outlives it; a file already gone only makes remove() return
    // false.
    struct FileRemover {
        const QString& name;
        ~FileRemover() { QFile::remove(name); }
    } remover{fileName};

    DepthToolRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const QStringList arguments = FioDepthArguments(static_cast<Phase>(phase), fileName, shape);
        // Kept for the report, from the same argument list the child is started with, so the
        // printed command is the one that ran.
        run.commands[phase] = QStringList{fioProgram} + arguments;
        const ChildProcessResult child =
            RunChildProcess(fioProgram.toStdString(), Strings(arguments));
        if (!child.Succeeded())
            throw BenchError(QString::fromStdString("fio's " + std::string(kPhaseNames[phase]) +
                                                    " job failed with " + child.Describe()));
        run.phases[phase] =
            FioDepthFigures(QByteArray::fromStdString(child.output), static_cast<Phase>(phase));
        run.movedBytes += static_cast<std::uint64_t>(run.phases[phase].bytes);
        // Each job is a process of its own, so the CPU adds up across the phases to match Varnel's
        // single total.
        run.cpuSeconds += child.CpuSeconds();
        // The time-based write covered as much of the file as its time allowed; fio's read jobs
        // lay out a file of their own in full, as they do for anyone who starts with reads.
        if (phase == kWritePhase) QFile::remove(fileName);
    }
    return run;
}
