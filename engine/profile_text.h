#pragma once
// A profile as people read it: one table row per figure (MB/s, IOPS, mean and p99.9 latency, the
// verdict where the disk did not carry the figure), for the terminal and the text block alike.

#include "engine/run_record.h"

#include <string>
#include <vector>

// "Profile: 1024 MB test file written in full, 5 s per figure, cache disabled"
std::string ProfileSettingsLine(const RecordSettings& settings);

// "figure                  MB/s      IOPS      mean     p99.9"
std::string ProfileTableHeader();
// "seq 1M Q8T1 read      2512.3      2512   3.18 ms   6.02 ms", with the verdict's name after
// the figures where it is not disk, and the count after a p99.9 it cannot support ("-  (134
// ops)"); "Aborted..." or the system's reason in place of figures
// that were not measured.
std::string ProfileTableRow(const ProfileFigureRecord& figure);
// The header and every row, each ending in a newline.
std::string ProfileTable(const std::vector<ProfileFigureRecord>& figures);
// "seq 1M Q8T1 read: cache: the disk moved 3 % of these bytes; ..." for each figure whose
// verdict is not disk, and "...: too short to trust: ..." for each that lasted under half a
// second.
std::string ProfileNoteLines(const std::vector<ProfileFigureRecord>& figures);
