#pragma once
// varnel-cli profile: the profile's flow from a terminal. The table on standard output as each
// figure ends, progress on a terminal's standard error, the record as JSON, text or CSV like a
// run's; a termination signal or a closed standard output stops it and no file is left.

#include "cli/cli_options.h"

// Returns the exit status: 0, 1 when the profile failed or a file could not be written, 128 +
// the signal's number when one stopped it.
int RunProfileCommand(const CliOptions& options);
