#pragma once
// What a run or a profile says before it writes: the window's findings, on standard error.

#include "cli/cli_options.h"
#include "engine/pre_run_checks.h"
#include "engine/run_plan.h"

// The same findings as the window's before a run: room for the file, and warnings that do not
// stop it. False when there is no room.
bool CheckBeforeRun(const CliOptions& options, const RunPlan& plan, const DirectoryFacts& facts);
