/*
 * Builds the JSON document from finished runs and writes nothing itself. Sizes come from the plan,
 * the other settings from the options, and the results from the run reports. The ordered JSON type
 * keeps keys in the order they are inserted here, so moving a line changes the output's layout.
 */
#include "cli/json_report.h"

namespace {

// Both kinds of failure become "error"; what went wrong is told by the phase's separate error
// text. The empty string is reached only by a value outside the enum.
const char* EndName(PhaseEnd end) {
    switch (end) {
    case PhaseEnd::Done:
        return "done";
    case PhaseEnd::Aborted:
        return "aborted";
    case PhaseEnd::OpenFailed:
    case PhaseEnd::TransferFailed:
        return "error";
    }
    return "";
}

// A missing rate becomes null, which keeps the key present and a speed that was not measured
// distinct from 0.
nlohmann::ordered_json Rate(const std::optional<double>& mbPerSecond) {
    return mbPerSecond ? nlohmann::ordered_json(*mbPerSecond) : nlohmann::ordered_json();
}

} // namespace

nlohmann::ordered_json JsonReport(const CliOptions& options, const RunPlan& plan,
                                  const DirectoryFacts& directory,
                                  const std::vector<RunReport>& runs) {
    using Json = nlohmann::ordered_json;
    Json report;
    report["version"] = VARNEL_VERSION;
    report["settings"] = {{"sizeMB", plan.testSizeKB / 1024},
                          {"testSizeKB", plan.testSizeKB},
                          {"blockKB", plan.blockSizeKB},
                          {"dir", options.directory},
                          {"cache", options.cacheName},
                          {"flush", options.settings.flush},
                          {"optimize", options.settings.optimise},
                          {"random", options.randomName},
                          {"runs", options.runs},
                          {"json", options.jsonPath},
                          {"quiet", options.quiet}};
    report["directory"] = {{"path", options.directory},
                           {"fileSystem", directory.fileSystem},
                           {"freeBytes", directory.freeBytes}};
    Json runList = Json::array();
    for (const RunReport& run : runs) {
        Json phases = Json::array();
        for (const PhaseReport& phase : run.phases) {
            Json entry = {{"name", PhaseName(phase.phase)},
                          {"outcome", EndName(phase.end)},
                          {"bytes", phase.bytes},
                          {"ms", phase.ms},
                          {"mbPerSecond", Rate(phase.mbPerSecond)},
                          {"line", phase.line},
                          // The device's own counters: other processes' I/O on it counts too.
                          {"device", run.device.empty() ? Json() : Json(run.device)},
                          {"deviceBytes", phase.deviceBytes ? Json(*phase.deviceBytes) : Json()}};
            // Unlike the device fields, which turn null, this key is left out when there is no
            // error text, so readers must test for its presence.
            if (!phase.error.empty()) entry["error"] = phase.error;
            phases.push_back(entry);
        }
        // The inner braces form a key and value pair and the outer ones an object, so each run is
        // an object holding its phases.
        runList.push_back({{"phases", phases}});
    }
    report["runs"] = runList;
    const auto medians = PhaseMedians(runs);
    // The indexes rely on PhaseMedians giving write, read and random in that order.
    report["median"] = {
        {"write", Rate(medians[0])}, {"read", Rate(medians[1])}, {"random", Rate(medians[2])}};
    return report;
}
