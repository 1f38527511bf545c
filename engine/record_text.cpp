/*
 * Writes a run record as plain text for people. RecordText builds the whole block from the line
 * functions here: the storage line, then either the profile table or the settings, the runs and
 * their medians. The optional lines come back empty when they have nothing to say, and their
 * callers drop them, so a note's condition lives in the function that words it. No state is kept
 * between calls.
 */
#include "engine/record_text.h"

#include "engine/decimal_text.h"
#include "engine/phase_record.h"
#include "engine/profile_text.h"
#include "engine/record_median.h"
#include "engine/record_names.h"
#include "engine/result_lines.h"

#include <QDateTime>
#include <array>
#include <utility>

namespace {

// The separator goes in only between two non-empty items, so callers can pass facts that may be
// missing without leaving a stray comma.
void Append(std::string& list, const std::string& item, const char* separator = ", ") {
    if (item.empty()) return;
    if (!list.empty()) list += separator;
    list += item;
}

// "ATA" is the name the kernel gives every SATA disk's vendor, and a hex number is a bus's
// vendor id: neither tells a person anything the model does not.
std::string MakerAndModel(const DiskIdentity& disk) {
    std::string text;
    if (disk.vendor != "ATA" && disk.vendor.rfind("0x", 0) != 0) text = disk.vendor;
    Append(text, disk.model, " ");
    return text;
}

std::string DiskFacts(const DiskIdentity& disk) {
    std::string facts;
    // The link's text is shown only beside a known transport; with an unknown one both are left
    // out.
    if (disk.transport != Transport::Unknown) {
        std::string transport = TransportName(disk.transport);
        if (disk.link) transport += " " + disk.link->text;
        Append(facts, transport);
    }
    if (!disk.backingFile.empty()) Append(facts, "file " + disk.backingFile);
    Append(facts, MakerAndModel(disk));
    // A size of 0 stands for no known size and is left out instead of printing "0 B".
    if (disk.sizeBytes > 0) Append(facts, SizeText(disk.sizeBytes));
    return facts;
}

// The layers that change what the disk sees: not a partition, but encryption, LVM, md.
std::string LayerKinds(const StorageIdentity& storage) {
    std::string kinds;
    // Layers keep the record's order. An md layer labelled "raid1" reads "md raid1"; with no label
    // it is just "md".
    for (const LayerIdentity& layer : storage.layers) {
        if (layer.kind == "partition") continue;
        Append(kinds,
               layer.kind == "md" && !layer.label.empty() ? "md " + layer.label : layer.kind);
    }
    return kinds;
}

std::string FileSystemText(const StorageIdentity& storage) {
    return storage.fileSystemType.empty() ? std::string("file system unknown")
                                          : storage.fileSystemType;
}

// Text that Qt cannot parse as an ISO date is returned unchanged, so a record with an odd time
// still prints. The result depends on the time zone of the machine that prints it, not of the one
// that ran the test.
std::string LocalTime(const std::string& isoTime) {
    const QDateTime time = QDateTime::fromString(QString::fromStdString(isoTime), Qt::ISODate);
    if (!time.isValid()) return isoTime;
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

void AppendRun(std::string& text, const MeasuredRun& run) {
    for (const PhaseRecord& phase : run.phases) {
        text += PhaseResultLine(phase) + "\n";
        if (phase.end == PhaseEnd::Done && phase.latency)
            text += "  " + LatencyLine(*phase.latency) + "\n";
        // Each of the three gives an empty string when it does not apply, so an ordinary phase
        // adds no lines here.
        for (const std::string& note :
             {VerdictLine(phase), ShortPhaseLine(phase, kLongerRun), FileSpaceLine(phase)})
            if (!note.empty()) text += "  " + note + "\n";
    }
    // A run that stopped short says which phases it never reached, so that a pasted block of
    // an aborted run cannot pass for a whole one.
    if (run.phases.empty()) return;
    // The count of recorded phases serves as an index into kTimedPhases, so a run's phases must be
    // stored in that table's order with none skipped. With one phase recorded, the entries from
    // index 1 on are named as not run.
    for (std::size_t i = run.phases.size(); i < std::size(kTimedPhases); ++i)
        text += std::string(PhaseLabel(kTimedPhases[i])) + " not run\n";
}

} // namespace

std::string DurationText(double microseconds) {
    // Picks the decimals by size to keep about three figures: 1.234 gives "1.23", 12.34 gives
    // "12.3" and 123.4 gives "123".
    const auto threeFigures = [](double value, const char* unit) {
        const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
        return FixedDecimal(value, decimals) + " " + unit;
    };
    if (microseconds < 10) return FixedDecimal(microseconds, 1) + " µs";
    // 999.6 µs would print as "1000 µs": from there on it is a millisecond.
    if (microseconds < 999.5) return FixedDecimal(microseconds, 0) + " µs";
    // The same rounding edge one unit up: 999,500 µs is 999.5 ms, which could print as "1000 ms",
    // so it goes on to print as "1.00 s".
    if (microseconds < 999'500) return threeFigures(microseconds / 1000, "ms");
    return threeFigures(microseconds / 1'000'000, "s");
}

std::string PercentileText(const std::optional<double>& microseconds) {
    return microseconds ? DurationText(*microseconds) : "-";
}

std::string OperationsText(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " op" : " ops");
}

std::string LatencyLine(const LatencySummary& latency) {
    const std::array<std::pair<const char*, const std::optional<double>*>, 3> shown{
        {{"p50", &latency.p50Us}, {"p99", &latency.p99Us}, {"p99.9", &latency.p999Us}}};
    // The count stands after the last figure it could not support, once.
    std::size_t lastMissing = shown.size();
    // Starting at shown.size() means that nothing is missing, and no index equals it below. If p99
    // and p99.9 are both missing after 50 operations, the last one wins and the line reads "p99 -
    // · p99.9 - (50 ops)".
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!*shown[i].second) lastMissing = i;
    std::string line = "latency:";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        line += std::string(i == 0 ? " " : " · ") + shown[i].first + " " +
                PercentileText(*shown[i].second);
        if (i == lastMissing) line += " (" + OperationsText(latency.count) + ")";
    }
    // The mean of every operation's own time: at depth the phase's time per operation is no
    // latency, so this is the one average the line gives.
    return line + " · max " + DurationText(latency.maxUs) + " · mean " +
           DurationText(latency.meanUs);
}

std::string SizeText(std::uint64_t bytes) {
    static constexpr std::array<const char*, 6> kUnits{"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // The second condition stops at the last unit, so a size of 1024 PiB or more stays a large
    // number of PiB and the index never leaves the table.
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    std::string number = FixedDecimal(value, 1);
    // A whole number loses its decimal: 1024 bytes print as "1 KiB", while 1536 print as "1.5
    // KiB".
    if (number.size() > 2 && number.compare(number.size() - 2, 2, ".0") == 0)
        number.resize(number.size() - 2);
    return number + " " + kUnits[unit];
}

// The text takes one of three shapes after the device and its layers: a single disk has its facts
// after a colon, several disks have theirs in brackets and are joined by "and", and with no disks
// listed the device stands alone.
std::string DiskText(const StorageIdentity& storage) {
    if (storage.device.empty()) return "no block device";
    std::string text = storage.device;
    const std::string kinds = LayerKinds(storage);
    if (!kinds.empty()) text += " (" + kinds + ")";
    if (storage.disks.size() == 1) {
        const DiskIdentity& disk = storage.disks.front();
        // When the device is the disk itself, its name is already there and is not repeated.
        if (disk.name != storage.device) text += " of " + disk.name;
        const std::string facts = DiskFacts(disk);
        if (!facts.empty()) text += ": " + facts;
        return text;
    }
    std::string disks;
    for (const DiskIdentity& disk : storage.disks) {
        const std::string facts = DiskFacts(disk);
        Append(disks, facts.empty() ? disk.name : disk.name + " (" + facts + ")", " and ");
    }
    if (!disks.empty()) text += " of " + disks;
    return text;
}

// A compressing file system's option ("compress=zstd:3"), which changes what a disk is sent;
// empty when the mount has none.
static std::string CompressOption(const std::string& mountOptions) {
    std::size_t at = 0;
    // Equality is allowed because substr accepts a start at the very end and gives an empty
    // option, which matches nothing. After the last option, at becomes size + 1 and the loop ends.
    while (at <= mountOptions.size()) {
        // With no comma left, find returns npos, which the minimum turns into the string's length.
        // For "rw,compress=zstd:3" the ends are 2 and then 18, and the second option is returned.
        const std::size_t end = std::min(mountOptions.find(',', at), mountOptions.size());
        const std::string option = mountOptions.substr(at, end - at);
        if (option == "compress" || option.starts_with("compress=") ||
            option.starts_with("compress-force"))
            return option;
        at = end + 1;
    }
    return {};
}

std::string StorageLine(const StorageIdentity& storage) {
    const std::string compress = CompressOption(storage.mountOptions);
    const std::string fileSystem =
        FileSystemText(storage) + (compress.empty() ? std::string() : " (" + compress + ")");
    if (storage.device.empty()) return storage.path + " on no block device: " + fileSystem;
    return storage.path + " on " + DiskText(storage) + ", " + fileSystem;
}

std::string CacheText(const RecordSettings& settings) {
    std::string text = std::string("cache ") + CacheModeKey(settings.cacheMode);
    if (settings.flush && settings.optimise) return text + " with flush and optimize";
    if (settings.flush) return text + " with flush";
    if (settings.optimise) return text + " with optimize";
    return text;
}

std::string DepthText(const DepthSettings& depth) {
    return std::to_string(depth.depth) + " in flight on " +
           (depth.threads == 1 ? std::string("one thread")
                               : "each of " + std::to_string(depth.threads) + " threads");
}

std::string SettingsLine(const RecordSettings& settings) {
    std::string line = "Test size " + std::to_string(settings.sizeMB) + " MB, block size " +
                       std::to_string(settings.blockKB) + " KB, " + CacheText(settings) +
                       ", random " + RandomModeText(settings.randomReadWrite);
    // The classic loop is the one the window runs; any other says how it ran.
    if (!settings.depth.Classic() || settings.engine != IoEngine::Classic)
        line += ", " + DepthText(settings.depth) + " (" + IoEngineName(settings.engine) + ")";
    return line;
}

// The sentence blames the thread limit for any difference, so it is true only while that limit is
// the sole reason the two settings can differ.
std::string AskedAndRanText(const DepthSettings& asked, const DepthSettings& ran) {
    if (asked == ran) return {};
    return "Asked " + DepthText(asked) + "; " + DepthText(ran) +
           " ran: the threads engine runs at most " + std::to_string(kMostEngineThreads) +
           " threads";
}

std::string RequestedDepthLine(const RecordSettings& settings) {
    // Without a stored request there is nothing to compare, and the line is left out just as when
    // the request was met.
    if (!settings.requestedDepth) return {};
    return AskedAndRanText(*settings.requestedDepth, settings.depth);
}

// Only a finished phase is judged, since an aborted or failed one has no final rate to doubt. A
// phase of exactly the shortest trusted time passes. The caller's longer names what lengthens the
// run, as it differs by where the text is shown.
std::string ShortPhaseLine(const PhaseRecord& phase, const char* longer) {
    if (phase.end != PhaseEnd::Done) return {};
    const double seconds = phase.ElapsedSeconds();
    if (seconds >= kShortestTrustedSeconds) return {};
    return "too short to trust: " + FixedDecimal(seconds, 3) + " s, under " +
           FixedDecimal(kShortestTrustedSeconds, 1) + " s; " + longer + " makes it longer";
}

std::string FileSpaceLine(const PhaseRecord& phase) {
    // No note is due in two cases: the value is absent, so nothing was recorded about the space,
    // or it is true. Only a recorded false goes on.
    if (!phase.spaceAllocated || *phase.spaceAllocated) return {};
    return "file space: length only: the file system could not allocate the file before the "
           "timed writes, so they allocated it as they went";
}

std::string VerdictLine(const PhaseRecord& phase) {
    // The disk verdict is the expected one and stays silent; the rest are named, with their
    // explanation if the record has one.
    if (!phase.verdict || *phase.verdict == Verdict::Disk) return {};
    std::string line = VerdictName(*phase.verdict);
    if (!phase.verdictText.empty()) line += ": " + phase.verdictText;
    return line;
}

std::string PhaseResultLine(const PhaseRecord& phase) {
    std::string line = std::string(PhaseLabel(phase.phase)) + " " + phase.line;
    // An error text wins over everything below, whatever the phase's end, so a line never carries
    // both an error and figures.
    if (!phase.error.empty()) return line + " (" + phase.error + ")";
    // The figures an abort leaves, as the field's hint gives them.
    if (phase.end == PhaseEnd::Aborted)
        return line + " (" +
               InterimText(static_cast<std::int32_t>(phase.bytes / 1024), phase.elapsedMs) + ")";
    if (phase.end != PhaseEnd::Done) return line;
    if (phase.operationsPerSecond)
        line += ", " + FixedDecimal(*phase.operationsPerSecond, 1) + " operations per second";
    // Zero bytes leave no whole to take a share of, so the device's part is then left out.
    if (phase.deviceBytes && phase.bytes > 0)
        line += ", device moved " + DeviceShare(*phase.deviceBytes, phase.bytes);
    return line;
}

std::string RecordText(const RunRecord& record) {
    const std::string rule(72, '-');
    std::string text = rule + "\n";
    text += "Varnel " + record.version + ", " + LocalTime(record.startedAt) + "\n";
    text += rule + "\n";
    text += StorageLine(record.storage) + "\n";
    // A profile record is printed from its figures and returns here, before the run settings, runs
    // and medians. The other kinds go on to the run layout.
    if (record.kind == RecordKind::Profile) {
        text += ProfileSettingsLine(record.settings) + "\n";
        text += ProfileTable(record.figures) + ProfileNoteLines(record.figures);
        text += rule + "\n";
        return text + record.osName + ", kernel " + record.kernelRelease + "\n";
    }
    text += SettingsLine(record.settings) + "\n";
    const std::string asked = RequestedDepthLine(record.settings);
    if (!asked.empty()) text += asked + "\n";
    // A single run gets no heading and no median, which would only repeat it. A record with no
    // runs takes the other branch, where the loop adds nothing and no phase has a median.
    if (record.runs.size() == 1) {
        AppendRun(text, record.runs.front());
    } else {
        for (std::size_t i = 0; i < record.runs.size(); ++i) {
            text +=
                "Run " + std::to_string(i + 1) + " of " + std::to_string(record.runs.size()) + "\n";
            AppendRun(text, record.runs[i]);
        }
        std::string medians;
        for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random}) {
            const std::optional<double> median = MedianMBPerSecond(record, phase);
            if (!median) continue;
            // The mean of two printed figures may need a second decimal; 95.0 does not.
            std::string rate = FixedDecimal(*median, 2);
            // Only one zero is dropped, to match the one decimal of the result lines: "95.00"
            // becomes "95.0", while the mean of 83.0 and 83.1 stays "83.05".
            if (rate.back() == '0') rate.pop_back();
            Append(medians, std::string(PhaseName(phase)) + " " + rate + "MB per second");
        }
        // With no complete run each phase's median is missing, and the whole line is left out.
        if (!medians.empty())
            text += "Median of " + std::to_string(record.runs.size()) + " runs: " + medians + "\n";
    }
    text += rule + "\n";
    text += record.osName + ", kernel " + record.kernelRelease + "\n";
    return text;
}
