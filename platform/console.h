#pragma once
// The terminal around a command-line program: whether standard error is one, and termination
// signals turned into a stop request instead of an end without cleaning up.

#include <atomic>

// True when standard error is a terminal, where a progress line can be redrawn in place.
bool StandardErrorIsTerminal();

// From now on SIGINT, SIGTERM and SIGHUP store their number into *received and do not end the
// process; the program stops its run itself and exits. One receiver at a time: a later call
// names another.
void StoreTerminationSignals(std::atomic<int>* received);
