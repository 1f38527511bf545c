#pragma once
// The texts a phase's time turns into: the result lines and the interim text of an abort.

#include <QString>
#include <cstdint>

// "%dMB in %3.2fs = %3.1fMB per second" from the nominal test size; the rate is rounded to single
// precision before it is printed.
QString SequentialResultLine(std::uint32_t elapsedMs, std::int32_t testSizeKB);
// The same for the random phase, which moves a tenth of the blocks.
QString RandomResultLine(std::uint32_t elapsedMs, std::int32_t testSizeKB);
// The rates the lines print, in single precision as they round them.
float SequentialRateMBPerS(std::uint32_t elapsedMs, std::int32_t testSizeKB);
float RandomRateMBPerS(std::uint32_t elapsedMs, std::int32_t testSizeKB);
// "Measured thus far: %dKB in %dms = ~%dMB/s", the rate as whole KB per millisecond. With no
// millisecond elapsed there is no rate to give, and it reads 0.
QString InterimText(std::int32_t measuredKB, std::uint32_t elapsedMs);
