#pragma once
// The texts and the rate a phase's figures turn into: the result lines and the interim text of an
// abort. Every rate the program shows or writes comes from RateMBPerSecond.

#include "engine/byte_units.h"

#include <cstdint>
#include <string>

// MB per second (MB = 1,048,576 bytes) of bytes moved in a time, rounded to single precision as
// the result lines print it; 0 when no millisecond elapsed.
float RateMBPerSecond(std::uint64_t movedBytes, std::uint32_t elapsedMs);
// The same from a time in ns, where the phase read one; 0 when none elapsed.
float RateMBPerSecondNs(std::uint64_t movedBytes, std::uint64_t elapsedNs);
// "%dMB in %3.2fs = %3.1fMB per second" from the bytes the phase moved.
std::string ResultLine(std::uint64_t movedBytes, std::uint32_t elapsedMs);
// The same line with its seconds and rate from a time in ns.
std::string ResultLineNs(std::uint64_t movedBytes, std::uint64_t elapsedNs);
// "Measured thus far: %dKB in %dms = ~%dMB/s", the rate as whole KB per millisecond. With no
// millisecond elapsed there is no rate to give, and it reads 0.
std::string InterimText(std::int32_t measuredKB, std::uint32_t elapsedMs);
