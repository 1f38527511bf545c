/*
 * Renders the record for each path that was given and writes the texts one after the other, JSON
 * first and CSV last.
 */
#include "cli/record_output.h"

#include "cli/samples_csv.h"
#include "engine/record_json.h"
#include "engine/record_text.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Writes the text as it is to the file, or to standard output for "-".
bool WriteText(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::cout << text << std::flush;
        return true;
    }
    std::ofstream file(path);
    file << text;
    // Buffered text may fail only when it is flushed, so the state is read after that; a file that
    // did not open gives false here too.
    return static_cast<bool>(file.flush());
}

bool WriteOutput(const std::string& path, const std::string& text) {
    if (path.empty() || WriteText(path, text)) return true;
    std::fprintf(stderr, "varnel-cli: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

// The write stands left of && so that an earlier failure does not skip the later outputs.
bool WriteRecordOutputs(const CliOptions& options, const RunRecord& record) {
    bool written = true;
    if (!options.jsonPath.empty())
        written = WriteOutput(options.jsonPath, RecordToJson(record).dump(2) + "\n") && written;
    if (!options.textPath.empty())
        written = WriteOutput(options.textPath, RecordText(record)) && written;
    if (!options.csvPath.empty())
        written = WriteOutput(options.csvPath, SamplesCsv(record)) && written;
    return written;
}
