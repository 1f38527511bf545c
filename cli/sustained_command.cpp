/*
 * Runs one long write until its planned amount is done or something stops it, and reports the
 * curve. The amount and the reserve come from the folder's facts; a short probe on the test file
 * then gives the speed for the estimate shown before the question. The main write follows on that
 * same file, with callbacks for free space, temperature and a closed standard output. Its outcome
 * fills the record, from which the lines, the files and the exit status are made.
 */
#include "cli/sustained_command.h"

#include "cli/signal_route.h"
#include "cli/sustained_csv.h"
#include "cli/sustained_progress.h"
#include "engine/curve_reading.h"
#include "engine/record_facts.h"
#include "engine/record_json.h"
#include "engine/sustained_amount.h"
#include "engine/sustained_write.h"
#include "engine/test_directory.h"
#include "platform/console.h"
#include "platform/disk_api.h"
#include "platform/disk_temperature.h"
#include "platform/win_types.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr int kOutputClosed = 128 + 13; // as a broken pipe would have ended it
constexpr std::uint64_t kBytesPerMB = 1048576;
// The first seconds' speed: a write of at most this long and this much at the file's start.
constexpr std::uint32_t kProbeMs = 2000;
constexpr std::uint64_t kProbeBytes = std::uint64_t{1} << 30;

// Flushes before reading the stream's state, so a failure on standard output is reported like one
// on a file.
bool WriteText(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::cout << text << std::flush;
        return static_cast<bool>(std::cout);
    }
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

// The first of the folder's disks that states a temperature; empty when none does.
std::string DiskWithSensor(const StorageIdentity& storage) {
    // A disk counts only if a reading succeeds now; being listed is not enough.
    for (const DiskIdentity& disk : storage.disks)
        if (DiskTemperatureCelsius("/sys", disk.name)) return disk.name;
    return {};
}

// A missing or zero speed gives no time and avoids the division. Otherwise the seconds are cut to
// a whole number: 102400 MB at 500 MB/s is 204.8, passed on as 204.
std::string EstimateText(std::uint64_t amountBytes, std::optional<double> mbPerSecond) {
    if (!mbPerSecond || *mbPerSecond <= 0) return "no estimate of its time";
    const auto seconds = static_cast<std::uint64_t>(
        static_cast<double>(amountBytes) / static_cast<double>(kBytesPerMB) / *mbPerSecond);
    return "about " + DurationText(seconds) + " at the first seconds' " +
           CurveSpeedText(*mbPerSecond);
}

// Anything but y, Y or yes means no, and so does having no answer at all. The line end printed in
// that case closes the question's line for whatever is printed next.
bool Confirmed(StopRequest& stop) {
    std::fprintf(stderr, "Go on? [y/N] ");
    std::fflush(stderr);
    const std::optional<std::string> answer = ReadAnswerLine(stop.CauseStorage());
    if (!answer) std::fprintf(stderr, "\n");
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
}

} // namespace

// Returns 0 when the write and its files succeeded, 1 on a failure or a refusal at the question, 2
// when there is no terminal to ask on, 141 when standard output closed, and 128 plus the number
// for a signal.
int RunSustained(const SustainedOptions& options) {
    const char* directory = options.directory.c_str();
    const DirectoryFacts facts = ExamineDirectory(directory);
    if (!facts.examined) {
        std::fprintf(stderr, "varnel-cli: cannot examine %s: %s\n", directory,
                     SystemErrorText(GetLastError()));
        return kFailed;
    }
    const auto blockBytes = static_cast<std::uint32_t>(options.blockKB) * 1024u;
    // Widened before the multiplication: 4096 MB are 4294967296 bytes, one more than 32 bits hold.
    // Without a size given, the cap stays empty.
    const std::optional<std::uint64_t> capBytes =
        options.sizeMB ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*options.sizeMB) *
                                                      kBytesPerMB)
                       : std::nullopt;
    const std::uint64_t reserveBytes = SustainedReserveBytes(facts.totalBytes);
    const std::uint64_t amountBytes =
        SustainedAmountBytes(facts.freeBytes, facts.totalBytes, capBytes, blockBytes);
    // Tested before the amount is found to be zero, so a script without --yes gets status 2 even
    // in a full folder.
    if (!options.yes && !StandardInputIsTerminal()) {
        std::fprintf(stderr,
                     "varnel-cli: a sustained write of %s wears an SSD by as much; with no "
                     "terminal to ask on, --yes says to go on. Nothing written.\n",
                     CurveAmountText(amountBytes).c_str());
        return kRefused;
    }
    if (amountBytes == 0) {
        std::fprintf(stderr,
                     "varnel-cli: no room for a sustained write in %s: %s free, and %s (the "
                     "larger of 10 %% of the file system and 2 GiB) stays free.\n",
                     directory, CurveAmountText(facts.freeBytes).c_str(),
                     CurveAmountText(reserveBytes).c_str());
        return kFailed;
    }
    if (facts.memoryBacked) std::fprintf(stderr, "%s\n", "The folder is held in memory.");

    RunSettings settings;
    settings.cacheMode = options.Cache();
    settings.blockSizeKB = options.blockKB;
    settings.depth = options.depth;
    // The amount in MB, rounded up: a write of less than a MB is still one of some size.
    settings.testSizeMB = static_cast<std::int32_t>((amountBytes + kBytesPerMB - 1) / kBytesPerMB);
    const RunPlan plan =
        PlanPhases(static_cast<std::int32_t>(amountBytes / 1024), options.blockKB, settings);
    RunRecord record = StartRecord(settings, 1);

    // Takes signals before the test run exists; the route below passes on one that arrived in
    // between.
    StopRequest programStop;
    StoreTerminationSignals(&programStop.CauseStorage());
    // Declared outside the block because the record is filled from it after the run has ended.
    SustainedOutcome outcome;
    std::string sensorDisk;
    {
        TestRun run(plan);
        // Declared after the run, whose stop request it refers to, so it is destroyed first and
        // gives a caught signal back to programStop.
        const SignalRoute signals(run.Stop(), programStop);
        if (!run.PrepareBuffer()) {
            std::fprintf(stderr, "varnel-cli: Not enough memory\n");
            return kFailed;
        }
        run.CreateTestFile(directory);
        record.storage = run.Storage();
        // The creation error is looked at before the probe, which needs the file to write to.
        if (run.CreationError() != 0) {
            std::fprintf(stderr, "varnel-cli: cannot create the test file in %s: %s\n", directory,
                         SystemErrorText(run.CreationError()));
            run.End();
            return kFailed;
        }
        const std::optional<double> firstSeconds =
            ProbeWriteMBPerSecond(run, kProbeMs, kProbeBytes);
        // A stop during the probe ends here, before the question. Without a positive cause it
        // counts as an interrupt, 128 + 2.
        if (run.Stop().Requested()) {
            run.End();
            return 128 + (run.Stop().Cause() > 0 ? run.Stop().Cause() : 2);
        }
        std::fprintf(
            stderr,
            "Sustained write of %s into %s (%s stays free), %s; it wears an SSD by %s "
            "of writes.\n",
            CurveAmountText(amountBytes).c_str(), directory, CurveAmountText(reserveBytes).c_str(),
            EstimateText(amountBytes, firstSeconds).c_str(), CurveAmountText(amountBytes).c_str());
        // With --yes the question is not asked at all. A no and a signal both arrive as false, so
        // the stop request is read to tell them apart.
        if (!options.yes && !Confirmed(run.Stop())) {
            run.End();
            if (run.Stop().Requested()) return 128 + run.Stop().Cause();
            std::fprintf(stderr, "varnel-cli: not confirmed; nothing kept.\n");
            return kFailed;
        }

        // The disk is chosen once, so that all temperatures along the curve come from the same
        // sensor.
        sensorDisk = DiskWithSensor(run.Storage());
        SustainedWatch watch;
        // A failed query gives no value instead of 0, which would read as a full disk.
        watch.freeBytes = [directory]() -> std::optional<std::uint64_t> {
            DWORDLONG freeBytes = 0;
            if (!GetDiskFreeSpaceExA(directory, &freeBytes, nullptr, nullptr)) return std::nullopt;
            return freeBytes;
        };
        // Left unset when no disk states a temperature. The name is captured by reference, which
        // holds because sensorDisk is declared outside this block and outlives the watch.
        if (!sensorDisk.empty())
            watch.celsius = [&sensorDisk] { return DiskTemperatureCelsius("/sys", sensorDisk); };
        // Ends the write when the reader of standard output has gone; such a stop without a signal
        // gives kOutputClosed at the end.
        watch.stopWanted = [] { return StandardOutputClosed(); };
        SustainedProgress progress(!options.quiet && StandardErrorIsTerminal(), amountBytes,
                                   plan.blockSizeBytes);
        outcome = WriteSustained(run, reserveBytes, watch, progress);
        // The progress line is cleared before any later message, which would otherwise be appended
        // to it.
        progress.Clear();
        run.End();
    }

    SustainedFacts sustained;
    sustained.plannedBytes = amountBytes;
    sustained.reserveBytes = reserveBytes;
    sustained.freeBytesBefore = facts.freeBytes;
    sustained.end = outcome.end;
    sustained.temperatures = outcome.temperatures;
    // The order counts: the sentence is made from the reading and from the highest of the
    // temperatures set above.
    sustained.reading = ReadCurve(outcome.write.samples);
    sustained.sentence = CurveSentence(sustained.reading, sustained.HighestCelsius());
    // The write is stored as the only phase of a single run.
    record.runs = {MeasuredRun{{outcome.write}}};
    record.kind = RecordKind::Sustained;
    // Copied, not moved, as the sentence is still printed from the local one below.
    record.sustained = sustained;
    EndRecord(record);

    if (!outcome.write.error.empty())
        std::fprintf(stderr, "varnel-cli: %s %s\n", PhaseLabel(TimedPhase::Write),
                     outcome.write.error.c_str());
    if (outcome.end == SustainedEnd::ReserveReached)
        std::fprintf(stderr,
                     "varnel-cli: stopped after %s: another program took space, and %s stays "
                     "free.\n",
                     CurveAmountText(outcome.write.bytes).c_str(),
                     CurveAmountText(reserveBytes).c_str());
    const bool printLines = !options.quiet && options.jsonPath != "-" && options.csvPath != "-";
    if (printLines) {
        std::printf("%s %s\n%s\n", PhaseLabel(TimedPhase::Write), outcome.write.line.c_str(),
                    sustained.sentence.c_str());
        std::fflush(stdout);
    }
    // Reaching the reserve fails the command because the planned amount was not written, yet the
    // record still goes to its files.
    bool failed =
        outcome.end == SustainedEnd::Failed || outcome.end == SustainedEnd::ReserveReached;
    // A file that cannot be written is noted and the next one is still tried.
    if (!options.jsonPath.empty() &&
        !WriteText(options.jsonPath, RecordToJson(record).dump(2) + "\n")) {
        std::fprintf(stderr, "varnel-cli: cannot write %s\n", options.jsonPath.c_str());
        failed = true;
    }
    if (!options.csvPath.empty() && !WriteText(options.csvPath, SustainedCsv(record))) {
        std::fprintf(stderr, "varnel-cli: cannot write %s\n", options.csvPath.c_str());
        failed = true;
    }
    // The first match decides: a signal, then a closed standard output, then a failure. A
    // termination signal, number 15, gives 143 even if a file failed.
    if (programStop.Cause() > 0) return 128 + programStop.Cause();
    if (outcome.end == SustainedEnd::Stopped) return kOutputClosed;
    return failed ? kFailed : 0;
}
