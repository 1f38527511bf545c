#pragma once
// What a number option takes before its range is checked, so that a value that is no number of
// the kind asked is said to be so, never "out of range" or silently taken.

#include <CLI/CLI.hpp>
#include <string>

// Digits, with a minus sign at most: 1.5 is refused rather than called out of range.
extern const CLI::Validator kWholeNumber;
// A decimal number with a finite value: nan and inf would pass every range check.
extern const CLI::Validator kFiniteNumber;
