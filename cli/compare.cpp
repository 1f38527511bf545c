#include "cli/compare.h"

#include "engine/decimal_text.h"
#include "engine/record_file.h"
#include "engine/record_median.h"
#include "engine/record_text.h"

#include <cstdio>
#include <functional>

namespace {

constexpr int kRefused = 2;
constexpr std::size_t kColumnWidth = 16;

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " ";
}

std::string WithoutTrailingSpaces(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

std::string Column(std::size_t index) {
    return "[" + std::to_string(index + 1) + "]";
}

// "83.0" for the first file; "41.5 (0.50)" for the others, the ratio to the first's median.
std::string MedianCell(const std::optional<double>& median, const std::optional<double>& first,
                       bool isFirst) {
    if (!median) return "-";
    std::string cell = FixedDecimal(*median, 1);
    if (isFirst) return cell;
    const bool ratioKnown = first && *first > 0.0;
    return cell + " (" + (ratioKnown ? FixedDecimal(*median / *first, 2) : std::string("-")) + ")";
}

struct Aspect {
    const char* name;
    std::function<std::string(const RunRecord&)> text;
};

const std::vector<Aspect>& Aspects() {
    static const std::vector<Aspect> kAspects{
        {"disk", [](const RunRecord& r) { return DiskText(r.storage); }},
        {"file system",
         [](const RunRecord& r) {
             return r.storage.fileSystemType.empty() ? std::string("unknown")
                                                     : r.storage.fileSystemType;
         }},
        {"mount options", [](const RunRecord& r) { return r.storage.mountOptions; }},
        {"test size", [](const RunRecord& r) { return std::to_string(r.settings.sizeMB) + " MB"; }},
        {"block size",
         [](const RunRecord& r) { return std::to_string(r.settings.blockKB) + " KB"; }},
        {"cache", [](const RunRecord& r) { return CacheText(r.settings); }},
        {"random",
         [](const RunRecord& r) {
             return std::string(r.settings.randomReadWrite ? "read/write" : "read");
         }},
        {"runs", [](const RunRecord& r) { return std::to_string(r.settings.runs); }},
        // A record of schema 1 ran one operation at a time on one thread, as depth 1 does.
        {"depth",
         [](const RunRecord& r) {
             return std::to_string(r.settings.depth.depth) + " in flight on " +
                    std::to_string(r.settings.depth.threads) +
                    (r.settings.depth.threads == 1 ? " thread" : " threads");
         }},
        {"engine", [](const RunRecord& r) { return std::string(IoEngineName(r.settings.engine)); }},
    };
    return kAspects;
}

} // namespace

std::string CompareText(const std::vector<std::string>& names,
                        const std::vector<RunRecord>& records) {
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i)
        text += Column(i) + " " + names[i] + ": " + StorageLine(records[i].storage) + "; " +
                std::to_string(records[i].runs.size()) +
                (records[i].runs.size() == 1 ? " run" : " runs") + ", started " +
                records[i].startedAt + "\n";

    text += "\n";
    std::string header = Padded("Median MB/s", 12);
    for (std::size_t i = 0; i < records.size(); ++i)
        header += Padded(Column(i), kColumnWidth);
    text += WithoutTrailingSpaces(header);
    for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random}) {
        const std::optional<double> first = MedianMBPerSecond(records.front(), phase);
        std::string row = Padded(PhaseName(phase), 12);
        for (std::size_t i = 0; i < records.size(); ++i)
            row += Padded(MedianCell(MedianMBPerSecond(records[i], phase), first, i == 0),
                          kColumnWidth);
        text += WithoutTrailingSpaces(row);
    }

    std::string differences;
    for (const Aspect& aspect : Aspects()) {
        bool differs = false;
        for (const RunRecord& record : records)
            differs = differs || aspect.text(record) != aspect.text(records.front());
        if (!differs) continue;
        differences += "* " + std::string(aspect.name) + ": ";
        for (std::size_t i = 0; i < records.size(); ++i)
            differences += (i > 0 ? "; " : "") + Column(i) + " " + aspect.text(records[i]);
        differences += "\n";
    }
    if (records.size() > 1)
        text += differences.empty() ? "\nThe disks, file systems and settings are the same.\n"
                                    : "\nDiffers:\n" + differences;
    return text;
}

int CompareRecordFiles(const std::vector<std::string>& paths) {
    std::vector<RunRecord> records;
    bool refused = false;
    for (const std::string& path : paths) {
        RecordLoad loaded = LoadRecordFile(path);
        if (loaded.record) {
            records.push_back(std::move(*loaded.record));
        } else {
            std::fprintf(stderr, "varnel-cli compare: %s %s\n", path.c_str(),
                         loaded.reason.c_str());
            refused = true;
        }
    }
    if (refused) return kRefused;
    std::fputs(CompareText(paths, records).c_str(), stdout);
    return 0;
}
