#pragma once
// varnel-cli sustained's options: a subcommand of its own, as it writes one long file instead
// of the three phases.

#include "engine/run_plan.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

struct SustainedOptions {
    std::string directory; // resolved to the folder for large temporary files when not given
    std::int32_t blockKB = 1024;
    std::string cacheName = "disabled"; // disabled | enabled | temp
    std::optional<std::int32_t> sizeMB; // the cap; none: the free space less the reserve
    DepthSettings depth;                // 1 on 1: the classic loop; otherwise the engine at depth
    bool yes = false;
    std::string jsonPath; // empty: no JSON; "-": standard output
    std::string csvPath;  // empty: no samples; "-": standard output
    bool quiet = false;

    CacheMode Cache() const;
};

// Adds "sustained" to the program's options, filling options when it is given.
CLI::App* AddSustainedCommand(CLI::App& app, SustainedOptions& options);
