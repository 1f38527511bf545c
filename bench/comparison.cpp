/*
 * Runs the whole comparison, from checking for fio to writing the JSON file. RunComparison
 * prepares the optional RAM device and the test directory, Measure plays the rounds and memory
 * runs in them, and the report functions turn the results into text and JSON after both are gone.
 * Errors and interrupts travel as exceptions, so the destructors clean up before the exit code is
 * chosen.
 */
#include "bench/comparison.h"

#include "bench/bench_directory.h"
#include "bench/bench_error.h"
#include "bench/bench_report.h"
#include "bench/child_process.h"
#include "bench/cpu_pin.h"
#include "bench/fio_run.h"
#include "bench/ram_device.h"
#include "bench/varnel_run.h"
#include "engine/byte_units.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

// Flushed at once because stdout is block-buffered when it goes to a pipe or file, and progress
// would otherwise appear only much later.
void Say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Throws instead of exiting, so that the directory and the RAM device are still cleaned up by
// their destructors.
void StopIfInterrupted() {
    if (InterruptRequested()) throw BenchError("Interrupted.");
}

QString FileSystemOf(const QString& path) {
    const QStorageInfo storage(path);
    return QString::fromUtf8(storage.fileSystemType()) + " on " +
           QString::fromUtf8(storage.device());
}

// The flush belongs to the check: written data may sit in QFile's buffer, and a full disk can show
// up only when it is passed on.
void WriteJson(const QString& path, const QJsonObject& figures) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(figures).toJson()) < 0 || !file.flush())
        throw BenchError("Cannot write " + path + ": " + file.errorString());
}

BenchResults Measure(const BenchOptions& options, const BenchDirectory& directory,
                     const QString& fioVersion, const QString& ramDevice) {
    const std::string benchProgram = QCoreApplication::applicationFilePath().toStdString();
    // Without XDG_RUNTIME_DIR, Qt makes its runtime directory under TMPDIR, which for the Varnel
    // runs is the test directory; they get one of their own elsewhere instead.
    QTemporaryDir ownRuntimeDirectory(QDir::tempPath() + "/varnel-bench-runtime-XXXXXX");
    // Stays empty when the variable is already set. The temporary directory belongs to this
    // function and is removed on return, after the last Varnel run.
    const QString runtimeDirectory =
        qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ? ownRuntimeDirectory.path() : QString();
    const RunSizes sizes{options.testSizeMB, options.blockSizeKB};
    BenchResults results;
    results.options = options;
    results.directory = directory.Path();
    results.fileSystem = FileSystemOf(directory.Path());
    results.fioVersion = fioVersion;
    results.ramDevice = ramDevice;
    results.startedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    // Every process started from here on inherits it.
    results.cpu = PinToOneCpu(options.cpu);
    Say(QString("Varnel against the bare loop and %1 in %2 (%3): %4 MB, %5 KB blocks, %6 round(s), "
                "on CPU %7")
            .arg(fioVersion, directory.Path(), results.fileSystem)
            .arg(options.testSizeMB)
            .arg(options.blockSizeKB)
            .arg(options.pairs)
            .arg(results.cpu));

    // The order turns round every round: Varnel's process (each of the window's phases, then the
    // bare loop's beside it), then fio; then fio, then Varnel's process (the bare loop's phases
    // first). The first round starts with Varnel, whose priority fio then takes.
    for (int pairNumber = 1; pairNumber <= options.pairs; ++pairNumber) {
        PairRecord pair;
        // Odd rounds start with Varnel: of five rounds, it leads in 1, 3 and 5, and fio in 2 and
        // 4. With an odd number of rounds Varnel therefore leads once more than fio.
        const bool varnelFirst = pairNumber % 2 == 1;
        const auto runVarnel = [&] {
            const VarnelRun varnel = RunVarnelChild(
                benchProgram, directory.Path(), runtimeDirectory, sizes, options.randomReadWrite,
                BareAlongside{directory.BareFileName(), !varnelFirst});
            pair.varnel = varnel.figures;
            pair.bare = varnel.bare.value_or(ToolRun());
            // Kept across rounds: in round 2 fio runs before Varnel and uses the value that round
            // 1 left here.
            results.nice = varnel.nice;
            directory.CheckClean("Varnel or the bare loop");
            // The child has ended by now, so stopping here leaves none running and starts no
            // further one.
            StopIfInterrupted();
        };
        const auto runFio = [&] {
            pair.fio = RunFioPhases(options.fioProgram, directory.FioFileName(), sizes,
                                    options.randomReadWrite, results.nice);
            directory.CheckClean("fio");
            StopIfInterrupted();
        };
        if (varnelFirst) {
            runVarnel();
            runFio();
        } else {
            runFio();
            runVarnel();
        }
        Say(PairText(pairNumber, pair));
        // Reached only when both contenders finished, so the results never hold half a round.
        results.pairs.push_back(pair);
    }

    if (options.measureMemory) {
        // The order matters, because Summarize subtracts the first record's peak from the
        // second's. With the default size the runs are at 1024 and 4096 MB.
        for (const int testSizeMB : {options.testSizeMB, 4 * options.testSizeMB}) {
            const RunSizes memorySizes{testSizeMB, options.blockSizeKB};
            // No bare loop is requested for these runs, unlike in the rounds above.
            const VarnelRun run = RunVarnelChild(benchProgram, directory.Path(), runtimeDirectory,
                                                 memorySizes, options.randomReadWrite);
            directory.CheckClean("Varnel");
            StopIfInterrupted();
            results.memory.push_back({testSizeMB, run.figures.peakRssKB, run.vmHwmKB});
            Say(QString("memory run at %1 MB: peak resident %2 KB")
                    .arg(testSizeMB)
                    .arg(run.figures.peakRssKB));
        }
    }
    return results;
}

} // namespace

int RunComparison(const BenchOptions& options) {
    // Checked before anything is created, so a missing fio leaves nothing to clean up. A smoke run
    // then reports itself as skipped, any other run as an error with exit code 2.
    const QString fioVersion = FioVersion(options.fioProgram);
    if (fioVersion.isEmpty()) {
        const QString text =
            options.fioProgram + " cannot be started; scripts/setup.sh installs Debian's fio.";
        if (options.smoke) {
            Say("Skipped: " + text);
            return kSkipExitCode;
        }
        std::fprintf(stderr, "varnel_bench: %s\n", qPrintable(text));
        return 2;
    }

    InstallInterruptHandler();
    try {
        // Declared outside the inner block so the figures outlive the test directory and the RAM
        // device, which are gone before the summary is made.
        BenchResults results;
        {
            // Made before the directory and removed after it, on every path.
            std::optional<RamDevice> ramDevice;
            QString directoryPath = options.directory;
            if (!options.ramDevice.isEmpty()) {
                // The device has to hold the largest file of the session, which is the second
                // memory run when memory is measured. The cast keeps the byte count in 64 bits:
                // 4096 MB is 2^32 bytes, too many for 32.
                const int largestSizeMB =
                    options.measureMemory ? 4 * options.testSizeMB : options.testSizeMB;
                ramDevice.emplace(
                    RamDevice::KindNamed(options.ramDevice),
                    RamDevice::SizeFor(kBytesPerMB * static_cast<std::uint64_t>(largestSizeMB)));
                directoryPath = ramDevice->MountPoint();
                Say("Made " + ramDevice->Description() + ", ext4 on " + directoryPath);
            }
            // Leaves the directory as it found it (a fresh one: removed) on every path.
            BenchDirectory directory(directoryPath);
            results = Measure(options, directory, fioVersion,
                              ramDevice ? ramDevice->Description() : QString());
            directory.Close();
        }
        const BenchSummary summary = Summarize(results);
        // Printed before the JSON is written, so a path that cannot be written still leaves the
        // figures on the screen.
        Say("\n" + SummaryText(results, summary));
        WriteJson(options.jsonPath, ResultsJson(results, summary));
        Say("Figures written to " + options.jsonPath);
        // A missed target does not change the exit code; 0 means that the measurement ran through.
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnel_bench: %s\n", error.what());
        // 130 is the shell's convention for an end by Ctrl-C, 128 plus signal number 2. It is also
        // returned after a termination request, since both signals set the same flag.
        return InterruptRequested() ? 130 : 1;
    }
}
