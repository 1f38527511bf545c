/*
 * Lays out a profile's records as text: a settings line, a table with fixed columns, and notes for
 * figures that need a caution. Header and rows pad their cells with the same helpers and widths,
 * which is what keeps the columns in line. Padding counts characters, so units outside ASCII do
 * not shift a row.
 */
#include "engine/profile_text.h"

#include "engine/decimal_text.h"
#include "engine/record_text.h"

namespace {

// The longest name, "rnd 4K Q32T1 write", fills these 18 characters exactly; a longer one would
// push its row to the right.
constexpr std::size_t kNameWidth = 18;
constexpr std::size_t kFigureWidth = 10;

// Characters on the screen, not bytes: "µs" is three bytes and two characters.
std::size_t ShownWidth(const std::string& text) {
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx; the mask picks those
    // out and they are not counted.
    std::size_t width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++width;
    return width;
}

// Text wider than the column is returned whole, never cut.
std::string Left(const std::string& text, std::size_t width) {
    const std::size_t shown = ShownWidth(text);
    return shown < width ? text + std::string(width - shown, ' ') : text;
}

std::string Right(const std::string& text, std::size_t width) {
    const std::size_t shown = ShownWidth(text);
    return shown < width ? std::string(width - shown, ' ') + text : text;
}

std::string Name(const ProfileFigureRecord& figure) {
    return ProfileFigureName(figure.figure, figure.transfer);
}

} // namespace

std::string ProfileSettingsLine(const RecordSettings& settings) {
    std::string seconds = FixedDecimal(settings.figureMs / 1000.0, 3);
    // 5000 ms goes from "5.000" to "5." and then "5"; 100 ms becomes "0.1". The decimal point
    // stops the loop, so the zero of "10.000" before it survives and the text cannot run empty.
    while (seconds.back() == '0')
        seconds.pop_back();
    if (seconds.back() == '.') seconds.pop_back();
    return "Profile: " + std::to_string(settings.sizeMB) + " MB test file written in full, " +
           seconds + " s per figure, " + CacheText(settings);
}

std::string ProfileTableHeader() {
    return Left("figure", kNameWidth) + Right("MB/s", kFigureWidth) + Right("IOPS", kFigureWidth) +
           Right("mean", kFigureWidth) + Right("p99.9", kFigureWidth);
}

std::string ProfileTableRow(const ProfileFigureRecord& figure) {
    const PhaseRecord& result = figure.result;
    std::string row = Left(Name(figure), kNameWidth);
    // An aborted figure ends here too, so its partial numbers are not shown in the table.
    if (result.end != PhaseEnd::Done)
        return row + "  " + (result.error.empty() ? result.line : result.error);
    // A missing value prints as "-" at full width, so the columns after it stay in place.
    row += Right(result.mbPerSecond ? FixedDecimal(*result.mbPerSecond, 1) : "-", kFigureWidth);
    row += Right(result.operationsPerSecond ? FixedDecimal(*result.operationsPerSecond, 0) : "-",
                 kFigureWidth);
    row += Right(result.latency ? DurationText(result.latency->meanUs) : "-", kFigureWidth);
    row += Right(result.latency ? PercentileText(result.latency->p999Us) : "-", kFigureWidth);
    // Too few operations for a p99.9: the count says why.
    if (result.latency && !result.latency->p999Us)
        row += "  (" + OperationsText(result.latency->count) + ")";
    // A disk verdict is the expected case and adds nothing to the row.
    if (result.verdict && *result.verdict != Verdict::Disk)
        row += "  " + std::string(VerdictName(*result.verdict));
    return row;
}

std::string ProfileTable(const std::vector<ProfileFigureRecord>& figures) {
    std::string table = ProfileTableHeader() + "\n";
    for (const ProfileFigureRecord& figure : figures)
        table += ProfileTableRow(figure) + "\n";
    return table;
}

std::string ProfileNoteLines(const std::vector<ProfileFigureRecord>& figures) {
    std::string lines;
    // A figure can give two lines, the verdict first and the short duration second; with no notes
    // at all the result is empty.
    for (const ProfileFigureRecord& figure : figures)
        for (const std::string& note :
             {VerdictLine(figure.result), ShortPhaseLine(figure.result, kLongerFigure)})
            if (!note.empty()) lines += Name(figure) + ": " + note + "\n";
    return lines;
}
