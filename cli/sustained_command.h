#pragma once
// varnel-cli sustained: checks the room and asks, then writes one long test file, reads its
// curve and says where the speed fell; the file is deleted on every path, the record kept.

#include "cli/sustained_options.h"

// The exit status: 0 when the amount was written, 1 when something failed or another program
// took the room, 2 when it was refused before writing, 128 + the signal when one stopped it,
// 141 when standard output closed.
int RunSustained(const SustainedOptions& options);
