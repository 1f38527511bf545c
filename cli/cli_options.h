#pragma once
// varnel-cli's options, GNU style, parsed with CLI11 and resolved against the machine: every
// option has its value after parsing, the defaults being the window's.

#include "cli/sustained_options.h"
#include "engine/record_names.h"
#include "engine/run_plan.h"

#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    RunSettings settings;
    std::string directory;
    std::string cacheName = CacheModeKey(CacheMode::Disabled); // a key of CacheModeKeys()
    std::string randomName = RandomModeKey(true);              // a key of RandomModeKeys()
    int runs = 1;
    std::string jsonPath; // empty: no JSON; "-": standard output
    std::string csvPath;  // empty: no samples; "-": standard output
    std::string textPath; // empty: no text block; "-": standard output
    bool quiet = false;
    // varnel-cli compare FILE...: the run records to set side by side instead of a run.
    bool compare = false;
    std::vector<std::string> compareFiles;
    bool removeLeftovers = false; // delete the test files earlier runs left in the folder
    bool cleanOnly = false;       // --remove-leftovers alone: clean the folder, run nothing
    // varnel-cli profile: a drive's headline figures instead of a run; settings.testSizeMB is
    // the profile's file and each figure lasts profileSeconds.
    bool profile = false;
    double profileSeconds = 0;
    // varnel-cli sustained: one long write instead of a run.
    bool sustained = false;
    SustainedOptions sustainedOptions;
};

struct ParsedOptions {
    std::optional<CliOptions> options; // nullopt: exit with exitStatus
    int exitStatus = 0;
};

// Prints help, version or the refusal itself (naming the option); refusals exit with 2.
ParsedOptions ParseOptions(int argc, char** argv);
