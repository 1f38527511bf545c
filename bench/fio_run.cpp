/*
 * Runs fio once per phase as a child process and gathers the figures of the runs into one ToolRun.
 * For each phase the argument list is built, the process run, its exit checked, and its JSON read
 * into megabytes per second, bytes moved and CPU seconds. All phases use the same file, so the
 * write has to come before the reads that depend on its contents. The file is deleted when the
 * phases end, whether by a return or by an exception.
 */
#include "bench/fio_run.h"

#include "bench/bench_error.h"
#include "bench/child_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <stdexcept>

namespace {

struct JobFigures {
    double mbPerSecond = 0;
    QString line;
    std::uint64_t movedBytes = 0;
    // User plus system time in seconds: 30% and 20% of a job of 2000 ms make 50 / 100 * 2000 /
    // 1000 = 1 second.
    double cpuSeconds = 0;
};

// Bytes moved over the job's runtime, as Varnel's lines are: size over the phase's milliseconds.
JobFigures ReadJob(const QString& output, Phase phase) {
    // fio may print notes before its JSON.
    const qsizetype start = output.indexOf('{');
    // Output that is not a JSON object becomes an empty object here, so the job count below is 0
    // and the error shows the start of what fio printed.
    const QJsonObject document = QJsonDocument::fromJson(output.mid(start).toUtf8()).object();
    const QJsonArray jobs = document["jobs"].toArray();
    if (jobs.size() != 1)
        throw BenchError(
            QString("fio's %1 job gave no figures: %2").arg(kPhaseNames[phase], output.left(400)));
    const QJsonObject job = jobs[0].toObject();
    if (job["error"].toInt() != 0)
        throw BenchError(QString("fio's %1 job failed with error %2")
                             .arg(kPhaseNames[phase])
                             .arg(job["error"].toInt()));
    // Both directions are added, since a mixed random job moves bytes in each; a missing field
    // counts as 0.
    const double movedBytes = job["read"].toObject()["io_bytes"].toDouble() +
                              job["write"].toObject()["io_bytes"].toDouble();
    const double runtimeMs = job["job_runtime"].toDouble();
    // A missing runtime also reads as 0 and stops here, before it could become a divisor. At 500
    // ms, 200 MB give 200 / 0.5 = 400 MB per second.
    if (runtimeMs <= 0)
        throw BenchError(QString("fio's %1 job took no measurable time.").arg(kPhaseNames[phase]));

    JobFigures figures;
    figures.movedBytes = static_cast<std::uint64_t>(movedBytes);
    figures.mbPerSecond = movedBytes / kBytesPerMB / (runtimeMs / 1000);
    figures.line =
        QString::asprintf("%.1fMB in %.3fs = %.1fMB per second", movedBytes / kBytesPerMB,
                          runtimeMs / 1000, figures.mbPerSecond);
    // fio's CPU figures are percentages of the job's runtime.
    figures.cpuSeconds =
        (job["usr_cpu"].toDouble() + job["sys_cpu"].toDouble()) / 100 * runtimeMs / 1000;
    return figures;
}

} // namespace

QStringList FioPhaseArguments(Phase phase, const QString& fileName, const RunSizes& sizes,
                              bool randomReadWrite, int nice) {
    // Direct I/O keeps the page cache out, so that the reads reach the device instead of memory
    // the write phase filled.
    QStringList arguments{QString("--name=varnel-bench-%1").arg(kPhaseNames[phase]),
                          "--filename=" + fileName, QString("--bs=%1").arg(sizes.BlockBytes()),
                          "--ioengine=psync", "--iodepth=1", "--numjobs=1", "--direct=1",
                          "--output-format=json",
                          // The same CPU priority as the Varnel run, which raises its own.
                          QString("--nice=%1").arg(nice)};
    switch (phase) {
    case kWritePhase:
        // Varnel writes a new, empty file that grows block by block; fio would otherwise
        // allocate the whole file before its clock starts.
        arguments << "--rw=write"
                  << "--fallocate=none"
                  << QString("--size=%1").arg(sizes.BlockCount() * sizes.BlockBytes());
        break;
    case kReadPhase:
        arguments << "--rw=read"
                  << QString("--size=%1").arg(sizes.BlockCount() * sizes.BlockBytes());
        break;
    // The size sets both the bytes to move and the region they come from: 100 operations on blocks
    // of 65536 bytes give --size=6553600. Without --norandommap fio would visit each block once,
    // and --randrepeat=0 gives every run a different sequence.
    case kRandomPhase:
        // N operations at block positions within the first N blocks, drawn with repetition.
        arguments << (randomReadWrite ? QStringList{"--rw=randrw", "--rwmixread=50"}
                                      : QStringList{"--rw=randread"})
                  << "--norandommap"
                  << "--randrepeat=0"
                  << QString("--size=%1").arg(sizes.RandomOperations() * sizes.BlockBytes());
        break;
    }
    return arguments;
}

ToolRun RunFioPhases(const QString& fioProgram, const QString& fileName, const RunSizes& sizes,
                     bool randomReadWrite, int nice) {
    // The destructor also runs when a phase throws. It holds only a reference, which stays valid
    // because fileName outlives this function's locals.
    struct FileRemover {
        const QString& name;
        ~FileRemover() { QFile::remove(name); }
    } remover{fileName};

    ToolRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        std::vector<std::string> arguments;
        for (const QString& argument :
             FioPhaseArguments(static_cast<Phase>(phase), fileName, sizes, randomReadWrite, nice))
            arguments.push_back(argument.toStdString());
        const ChildProcessResult child = RunChildProcess(fioProgram.toStdString(), arguments);
        // The exit status is checked before the output is parsed, so a fio that died is reported
        // as such and not as missing figures.
        if (!child.Succeeded())
            throw BenchError(QString::fromStdString("fio's " + std::string(kPhaseNames[phase]) +
                                                    " job failed with " + child.Describe()));
        const JobFigures job =
            ReadJob(QString::fromStdString(child.output), static_cast<Phase>(phase));
        run.mbPerSecond[phase] = job.mbPerSecond;
        run.lines[phase] = job.line;
        run.movedBytes += job.movedBytes;
        // This total is fio's own account of its jobs; the next one is taken from the child
        // process as a whole.
        run.runCpuSeconds += job.cpuSeconds;
        run.processCpuSeconds += child.CpuSeconds();
        // The processes run one after another, so their peaks are not added: 20000, 24000 and
        // 22000 KB give 24000.
        run.peakRssKB = std::max(run.peakRssKB, child.PeakRssKB());
    }
    return run;
}

QString FioVersion(const QString& fioProgram) {
    try {
        const ChildProcessResult child = RunChildProcess(fioProgram.toStdString(), {"--version"});
        // The trim drops the newline after the version; a failed exit gives an empty string just
        // as a failed start does.
        return child.Succeeded() ? QString::fromStdString(child.output).trimmed() : QString();
    } catch (const std::runtime_error&) {
        return QString();
    }
}
