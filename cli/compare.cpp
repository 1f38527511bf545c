/*
 * Loads run records, gives up if one cannot be used, and prints them as columns numbered in the
 * order the files were named. CompareRecordFiles does the loading and makes sure runs are not
 * mixed with profiles; CompareText relies on that, since it picks the table from the first
 * record's kind alone. The first record is also the base for the ratios and for the list of
 * differences. Column i, names[i] and records[i] must belong to the same file throughout.
 */
#include "cli/compare.h"

#include "engine/decimal_text.h"
#include "engine/record_file.h"
#include "engine/record_median.h"
#include "engine/record_names.h"
#include "engine/record_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRefused = 2;
constexpr std::size_t kColumnWidth = 16;

// Text longer than the width is kept whole and pushes the rest of its row to the right. The extra
// space still separates it from the next cell, so a column of width 16 takes up 17 characters.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " ";
}

// For a line of spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
// line is erased and just the newline remains.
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
    // A dash stands for a missing figure, so the columns after it stay in place. With a first
    // median that is missing or 0 there is nothing to divide by, and 41.5 becomes "41.5 (-)".
    if (!median) return "-";
    std::string cell = FixedDecimal(*median, 1);
    if (isFirst) return cell;
    const bool ratioKnown = first && *first > 0.0;
    return cell + " (" + (ratioKnown ? FixedDecimal(*median / *first, 2) : std::string("-")) + ")";
}

// One property that may explain a difference in speed. Its text is both what gets compared and
// what gets printed, so two values that format alike count as equal.
struct Aspect {
    const char* name;
    std::function<std::string(const RunRecord&)> text;
    bool ofProfiles = true; // a profile has it too
};

// Built once, at the first call. The order here is the order of the printed list, and entries
// ending in false are skipped for profiles.
const std::vector<Aspect>& Aspects() {
    static const std::vector<Aspect> kAspects{
        {"disk", [](const RunRecord& r) { return DiskText(r.storage); }},
        {"file system",
         [](const RunRecord& r) {
             // A named placeholder keeps the list from showing a blank after the column number.
             return r.storage.fileSystemType.empty() ? std::string("unknown")
                                                     : r.storage.fileSystemType;
         }},
        {"mount options", [](const RunRecord& r) { return r.storage.mountOptions; }},
        {"test size", [](const RunRecord& r) { return std::to_string(r.settings.sizeMB) + " MB"; }},
        {"block size",
         [](const RunRecord& r) { return std::to_string(r.settings.blockKB) + " KB"; }, false},
        {"cache", [](const RunRecord& r) { return CacheText(r.settings); }},
        {"random",
         [](const RunRecord& r) { return std::string(RandomModeText(r.settings.randomReadWrite)); },
         false},
        {"runs", [](const RunRecord& r) { return std::to_string(r.settings.runs); }, false},
        // A record of schema 1 ran one operation at a time on one thread, as depth 1 does.
        {"depth",
         [](const RunRecord& r) {
             return std::to_string(r.settings.depth.depth) + " in flight on " +
                    std::to_string(r.settings.depth.threads) +
                    (r.settings.depth.threads == 1 ? " thread" : " threads");
         },
         false},
        {"engine", [](const RunRecord& r) { return std::string(IoEngineName(r.settings.engine)); }},
        {"time per figure",
         [](const RunRecord& r) { return FixedDecimal(r.settings.figureMs / 1000.0, 1) + " s"; }},
    };
    return kAspects;
}

// The median MB/s of each phase of run records.
std::string RunTable(const std::vector<RunRecord>& records) {
    std::string header = Padded("Median MB/s", 12);
    for (std::size_t i = 0; i < records.size(); ++i)
        header += Padded(Column(i), kColumnWidth);
    std::string text = WithoutTrailingSpaces(header);
    for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random}) {
        // Taken once per phase, as each later cell in the row is divided by it. front() needs at
        // least one record.
        const std::optional<double> first = MedianMBPerSecond(records.front(), phase);
        std::string row = Padded(PhaseName(phase), 12);
        for (std::size_t i = 0; i < records.size(); ++i)
            row += Padded(MedianCell(MedianMBPerSecond(records[i], phase), first, i == 0),
                          kColumnWidth);
        text += WithoutTrailingSpaces(row);
    }
    return text;
}

// The MB/s of a profile's figure; none when the profile did not measure it to its end.
std::optional<double> FigureMBPerSecond(const RunRecord& record, const ProfileFigure& figure,
                                        TransferKind transfer) {
    // The first entry that agrees in access, block size, depth and transfer decides. If it did not
    // end as Done the result is empty, even when a speed was stored.
    for (const ProfileFigureRecord& measured : record.figures)
        if (measured.figure.access == figure.access &&
            measured.figure.blockSizeKB == figure.blockSizeKB &&
            measured.figure.depth == figure.depth && measured.transfer == transfer)
            return measured.result.end == PhaseEnd::Done ? measured.result.mbPerSecond
                                                         : std::nullopt;
    return std::nullopt;
}

// Each figure's MB/s in profile records, rows in the order the first profile measured them.
std::string ProfileTableOf(const std::vector<RunRecord>& records) {
    constexpr std::size_t kNameWidth = 18;
    std::string header = Padded("MB/s", kNameWidth);
    for (std::size_t i = 0; i < records.size(); ++i)
        header += Padded(Column(i), kColumnWidth);
    std::string text = WithoutTrailingSpaces(header);
    // A copy, because rows are added to it below. If the first profile has A and B, the second A,
    // B and C, and the third C, the rows become A, B, C: each figure is checked against the rows
    // added so far, so C gets in once.
    std::vector<ProfileFigureRecord> rows = records.front().figures;
    // Figures only later profiles measured (the first stopped early) still get their rows.
    for (const RunRecord& record : records)
        for (const ProfileFigureRecord& figure : record.figures)
            if (!std::any_of(rows.begin(), rows.end(), [&](const ProfileFigureRecord& row) {
                    // The same four fields FigureMBPerSecond matches on. Keep the two in step, or
                    // a figure could lose its row or be shown under another one's name.
                    return row.figure.access == figure.figure.access &&
                           row.figure.blockSizeKB == figure.figure.blockSizeKB &&
                           row.figure.depth == figure.figure.depth &&
                           row.transfer == figure.transfer;
                }))
                rows.push_back(figure);
    for (const ProfileFigureRecord& row : rows) {
        // Empty for a row that came from a later profile; the first column then shows "-" and the
        // others their speed with "(-)" for the ratio.
        const std::optional<double> first =
            FigureMBPerSecond(records.front(), row.figure, row.transfer);
        std::string line = Padded(ProfileFigureName(row.figure, row.transfer), kNameWidth);
        for (std::size_t i = 0; i < records.size(); ++i)
            line += Padded(
                MedianCell(FigureMBPerSecond(records[i], row.figure, row.transfer), first, i == 0),
                kColumnWidth);
        text += WithoutTrailingSpaces(line);
    }
    return text;
}

// For a profile this counts the figures recorded, including those that did not reach their end.
std::string Measured(const RunRecord& record) {
    if (record.kind == RecordKind::Profile)
        return "profile of " + std::to_string(record.figures.size()) + " figures";
    return std::to_string(record.runs.size()) + (record.runs.size() == 1 ? " run" : " runs");
}

} // namespace

// Needs at least one record and a name for each, since front() and names[i] are read unchecked.
// The records must all be runs or all be profiles.
std::string CompareText(const std::vector<std::string>& names,
                        const std::vector<RunRecord>& records) {
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i)
        text += Column(i) + " " + names[i] + ": " + StorageLine(records[i].storage) + "; " +
                Measured(records[i]) + ", started " + records[i].startedAt + "\n";

    text += "\n";
    text +=
        records.front().kind == RecordKind::Profile ? ProfileTableOf(records) : RunTable(records);

    std::string differences;
    const bool profiles = records.front().kind == RecordKind::Profile;
    for (const Aspect& aspect : Aspects()) {
        if (profiles && !aspect.ofProfiles) continue;
        // Comparing with the first record is enough: if all the others equal it, they equal each
        // other.
        bool differs = false;
        for (const RunRecord& record : records)
            differs = differs || aspect.text(record) != aspect.text(records.front());
        if (!differs) continue;
        differences += "* " + std::string(aspect.name) + ": ";
        // Once one record differs, the value is listed for all of them, so the reader also sees
        // which ones agree.
        for (std::size_t i = 0; i < records.size(); ++i)
            differences += (i > 0 ? "; " : "") + Column(i) + " " + aspect.text(records[i]);
        differences += "\n";
    }
    // A single record has nothing to differ from, so it gets its table without a verdict.
    if (records.size() > 1)
        text += differences.empty() ? "\nThe disks, file systems and settings are the same.\n"
                                    : "\nDiffers:\n" + differences;
    return text;
}

int CompareRecordFiles(const std::vector<std::string>& paths) {
    std::vector<RunRecord> records;
    bool refused = false;
    // Goes on after a refused file, so that one call names each file that cannot be used.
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
    // Must come before paths and records are used together: a refused file leaves no record, so
    // from there on the indexes would no longer match.
    if (refused) return kRefused;
    // Checked against the first file, stopping at the first mismatch; with a run, a run and a
    // profile the message names files one and three.
    for (std::size_t i = 1; i < records.size(); ++i)
        if ((records[i].kind == RecordKind::Profile) !=
            (records.front().kind == RecordKind::Profile)) {
            std::fprintf(stderr,
                         "varnel-cli compare: %s is a %s and %s a %s: a profile compares only "
                         "with profiles\n",
                         paths.front().c_str(), RecordKindKey(records.front().kind),
                         paths[i].c_str(), RecordKindKey(records[i].kind));
            return kRefused;
        }
    // Written with fputs, so a percent sign in a file name is printed as it is.
    std::fputs(CompareText(paths, records).c_str(), stdout);
    return 0;
}
