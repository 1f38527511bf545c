#pragma once
// The JSON report of varnel-cli: version, settings, directory, runs and medians.

#include "cli/cli_options.h"
#include "cli/run_report.h"
#include "engine/test_directory.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json JsonReport(const CliOptions& options, const RunPlan& plan,
                                  const DirectoryFacts& directory,
                                  const std::vector<RunReport>& runs);
