#pragma once
// Test files that earlier runs left in the folder (killed, or the power went): named in a note,
// or deleted with --remove-leftovers.

#include <cstddef>
#include <string>

// Before the run, so that the room they take counts as free for it. Files a run holds, and
// anything not Varnel's, are never touched.
// Returns how many were found.
std::size_t HandleLeftovers(const std::string& directory, bool remove);
