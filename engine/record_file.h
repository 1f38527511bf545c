#pragma once
// The one loader of run record files, for varnel-cli compare and the window's "Add saved run…"
// alike. A record file comes from anywhere, so every file that is not a record this program
// (of this or an earlier schema) wrote is refused with its reason in plain words: one too large
// to be a record, one that is not JSON (with the line and column where it stops being JSON, or
// the place where a cut-short text ends), one with a number no record holds, one nested deeper
// than a record, one with fields missing, extra or of the wrong kind.

#include "engine/run_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A record file is far smaller: a run of a thousand phases with a sample every 100 ms for an
// hour each would be some 100 MB only in samples no run ever takes.
constexpr std::size_t kLargestRecordFileBytes = 64u << 20;
// A record nests six levels deep (runs, a run, its phases, a phase, its samples, a sample).
constexpr int kDeepestRecordNesting = 16;

struct RecordLoad {
    std::optional<RunRecord> record;
    // Why there is no record, in plain words after the file's name: "is not a Varnel record: the
    // text is not valid JSON at line 1, column 2", "is not a regular file", ...
    std::string reason;
};

// The record the text holds.
RecordLoad RecordFromText(std::string_view text);

// The record the file holds; the reason also covers a file that cannot be read or is not a
// regular file.
RecordLoad LoadRecordFile(const std::string& path);
