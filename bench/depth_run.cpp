#include "bench/depth_run.h"

#include "bench/bench_error.h"
#include "bench/child_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

std::vector<std::string> Strings(const QStringList& list) {
    std::vector<std::string> strings;
    for (const QString& item : list)
        strings.push_back(item.toStdString());
    return strings;
}

QJsonObject JsonOutput(const std::string& output, const QString& what) {
    // fio may print notes before its JSON.
    const std::size_t start = output.find('{');
    const QJsonDocument document =
        start == std::string::npos
            ? QJsonDocument()
            : QJsonDocument::fromJson(QByteArray::fromStdString(output.substr(start)));
    if (!document.isObject())
        throw BenchError(what + " gave no JSON: " + QString::fromStdString(output.substr(0, 400)));
    return document.object();
}

} // namespace

QStringList VarnelDepthArguments(const QString& directory, const DepthShape& shape) {
    return {"--dir",      directory,
            "--size-mb",  QString::number(shape.sizes.testSizeMB),
            "--block-kb", QString::number(shape.sizes.blockSizeKB),
            "--depth",    QString::number(shape.depth),
            "--threads",  QString::number(shape.threads),
            "--random",   "read",
            "--quiet",    "--json",
            "-"};
}

QStringList FioDepthArguments(Phase phase, const QString& fileName, const DepthShape& shape) {
    const std::int64_t blockBytes = shape.sizes.BlockBytes();
    // Each job's slice, in whole blocks; the last blocks of an uneven split stay unread, as
    // Varnel's slices give them to its last thread.
    const std::int64_t sliceBytes = shape.sizes.BlockCount() / shape.threads * blockBytes;
    QStringList arguments{QString("--name=varnel-bench-%1").arg(kPhaseNames[phase]),
                          "--filename=" + fileName,
                          QString("--bs=%1").arg(blockBytes),
                          "--ioengine=io_uring",
                          QString("--iodepth=%1").arg(shape.depth),
                          QString("--numjobs=%1").arg(shape.threads),
                          "--direct=1",
                          "--group_reporting",
                          "--output-format=json"};
    switch (phase) {
    case kWritePhase:
        // Into the file SizeFioFile made, as varnel-cli writes into its own: nothing allocated
        // before the clock starts.
        arguments << "--rw=write"
                  << "--fallocate=none" << QString("--size=%1").arg(sliceBytes)
                  << QString("--offset_increment=%1").arg(sliceBytes);
        break;
    case kReadPhase:
        arguments << "--rw=read" << QString("--size=%1").arg(sliceBytes)
                  << QString("--offset_increment=%1").arg(sliceBytes);
        break;
    case kRandomPhase: {
        // The plan's operations, shared among the jobs, within the first tenth of the file.
        const std::int64_t regionBytes =
            std::max<std::int64_t>(shape.sizes.BlockCount() / 10, 1) * blockBytes;
        const std::int64_t perJob =
            std::max<std::int64_t>(shape.sizes.RandomOperations() / shape.threads, 1);
        arguments << "--rw=randread"
                  << "--norandommap"
                  << "--randrepeat=0" << QString("--size=%1").arg(regionBytes)
                  << QString("--io_size=%1").arg(perJob * blockBytes);
        break;
    }
    }
    return arguments;
}

DepthToolRun RunVarnelAtDepth(const QString& program, const QString& directory,
                              const DepthShape& shape) {
    const ChildProcessResult child =
        RunChildProcess(program.toStdString(), Strings(VarnelDepthArguments(directory, shape)));
    if (!child.Succeeded())
        throw BenchError(QString::fromStdString("varnel-cli failed with " + child.Describe()));
    const QJsonObject record = JsonOutput(child.output, "varnel-cli");
    const QJsonArray phases = record["runs"].toArray().at(0).toObject()["phases"].toArray();
    if (phases.size() != kPhaseCount) throw BenchError("varnel-cli's record has no three phases.");
    DepthToolRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const QJsonObject figures = phases.at(phase).toObject();
        if (figures["outcome"].toString() != "done")
            throw BenchError(QString("varnel-cli's %1 phase did not complete: %2")
                                 .arg(kPhaseNames[phase], figures["error"].toString()));
        run.phases[phase] = {figures["mbPerSecond"].toDouble(),
                             figures["operationsPerSecond"].toDouble()};
        run.movedBytes += static_cast<std::uint64_t>(figures["bytes"].toDouble());
    }
    run.cpuSeconds = child.CpuSeconds();
    return run;
}

void SizeFioFile(const QString& fileName, const DepthShape& shape) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.resize(shape.sizes.BlockCount() * shape.sizes.BlockBytes()))
        throw BenchError("Cannot make fio's file " + fileName + ": " + file.errorString());
}

DepthToolRun RunFioAtDepth(const QString& fioProgram, const QString& fileName,
                           const DepthShape& shape) {
    struct FileRemover {
        const QString& name;
        ~FileRemover() { QFile::remove(name); }
    } remover{fileName};

    DepthToolRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        if (phase == kWritePhase) SizeFioFile(fileName, shape);
        const ChildProcessResult child =
            RunChildProcess(fioProgram.toStdString(),
                            Strings(FioDepthArguments(static_cast<Phase>(phase), fileName, shape)));
        if (!child.Succeeded())
            throw BenchError(QString::fromStdString("fio's " + std::string(kPhaseNames[phase]) +
                                                    " job failed with " + child.Describe()));
        const QJsonArray jobs = JsonOutput(child.output, "fio")["jobs"].toArray();
        if (jobs.size() != 1)
            throw BenchError(QString("fio's %1 job gave no figures").arg(kPhaseNames[phase]));
        const QJsonObject job = jobs[0].toObject();
        if (job["error"].toInt() != 0)
            throw BenchError(QString("fio's %1 job failed with error %2")
                                 .arg(kPhaseNames[phase])
                                 .arg(job["error"].toInt()));
        const QJsonObject read = job["read"].toObject();
        const QJsonObject write = job["write"].toObject();
        const double bytes = read["io_bytes"].toDouble() + write["io_bytes"].toDouble();
        const double runtimeMs = std::max(read["runtime"].toDouble(), write["runtime"].toDouble());
        if (runtimeMs <= 0)
            throw BenchError(
                QString("fio's %1 job took no measurable time.").arg(kPhaseNames[phase]));
        run.phases[phase] = {bytes / kBytesPerMB / (runtimeMs / 1000),
                             read["iops"].toDouble() + write["iops"].toDouble()};
        run.movedBytes += static_cast<std::uint64_t>(bytes);
        run.cpuSeconds += child.CpuSeconds();
    }
    return run;
}
