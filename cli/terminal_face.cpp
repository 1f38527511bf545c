#include "cli/terminal_face.h"

#include "cli/run_report.h"
#include "engine/record_text.h"
#include "engine/result_lines.h"
#include "platform/console.h"

#include <cstdio>

void TerminalFace::PhaseFinished(const PhaseRecord& record, const PhaseOutcome& outcome) {
    progress_.Clear();
    if (!record.error.empty()) {
        std::fprintf(stderr, "varnel-cli: %s %s", PhaseLabel(record.phase), record.error.c_str());
        if (outcome.directIoRefused)
            std::fprintf(stderr, ". The file system of the folder does not support uncached "
                                 "access; --cache enabled tests through the cache instead.");
        std::fprintf(stderr, "\n");
    }
    // Said once: what carried the operations at depth.
    if (outcome.engine != IoEngine::Classic && !engineNoted_ && notes_) {
        std::fprintf(stderr, "%s\n", EngineNote(outcome).c_str());
        const std::string asked = AskedAndRanText(askedDepth_, outcome.depthRan);
        if (!asked.empty()) std::fprintf(stderr, "Note: %s.\n", asked.c_str());
        engineNoted_ = true;
    }
    if (!printLines_) return;
    // Said once, before the first device figure.
    if (storage_ != nullptr && !storage_->device.empty() && !deviceNoted_) {
        std::fprintf(stderr,
                     "Note: the device figures are %s's own counters: other processes' I/O on it "
                     "during a phase counts too.\n",
                     storage_->device.c_str());
        deviceNoted_ = true;
    }
    std::printf("%s %s\n", PhaseLabel(record.phase), record.line.c_str());
    // A stopped phase says what it measured before the stop, as its record and the window do.
    if (record.end == PhaseEnd::Aborted && record.bytes > 0)
        std::printf("Measured thus far: %s\n",
                    (record.elapsedNs ? ResultLineNs(record.bytes, *record.elapsedNs)
                                      : ResultLine(record.bytes, record.elapsedMs))
                        .c_str());
    if (storage_ != nullptr) {
        const std::string deviceLine = DeviceLine(*storage_, record, blockSizeBytes_);
        if (!deviceLine.empty()) std::printf("%s\n", deviceLine.c_str());
    }
    if (record.end == PhaseEnd::Done && record.latency)
        std::printf("%s\n", LatencyLine(*record.latency).c_str());
    // Beside the line, as the text block has them: what the disk did not carry, a phase too
    // short to trust, a write that allocated as it went.
    for (const std::string& note :
         {VerdictLine(record), ShortPhaseLine(record, kLongerRun), FileSpaceLine(record)})
        if (!note.empty()) std::printf("%s\n", note.c_str());
    std::fflush(stdout);
}

void TerminalFace::WatchOutput() {
    if (StandardOutputClosed()) RaiseBrokenPipe();
}
