#pragma once
// varnel-cli compare: the median MB/s of each phase of several run records (varnel-cli --json
// files) side by side, each with its ratio to the first file's, and what differs between them.

#include "engine/run_record.h"

#include <optional>
#include <string>
#include <vector>

// The table and the list of differences, for records read from the named files.
std::string CompareText(const std::vector<std::string>& names,
                        const std::vector<RunRecord>& records);

// Prints the comparison of the files; 0, or 2 when a file is refused (its name and the reason on
// standard error).
int CompareRecordFiles(const std::vector<std::string>& paths);
