#pragma once
// The profile's figures, the ones peers headline, each measured as a read and as a write for a
// fixed time over the whole of one test file written in full beforehand.

#include "engine/depth_phase.h"

#include <array>
#include <cstdint>
#include <string>

struct ProfileFigure {
    AccessPattern access = AccessPattern::Sequential;
    std::int32_t blockSizeKB = 0;
    DepthSettings depth;
};

// Sequential 1 MiB with 8 in flight and one at a time, random 4 KiB with 32 in flight and one
// at a time.
constexpr std::array<ProfileFigure, 4> kProfileFigures{{
    {AccessPattern::Sequential, 1024, {8, 1}},
    {AccessPattern::Sequential, 1024, {1, 1}},
    {AccessPattern::Random, 4, {32, 1}},
    {AccessPattern::Random, 4, {1, 1}},
}};

constexpr std::uint32_t kProfileSecondsDefault = 5;
// The time a figure may be given, in seconds.
constexpr double kShortestFigureSeconds = 0.1;
constexpr double kLongestFigureSeconds = 3600;
constexpr std::int32_t kProfileSizeMBDefault = 1024;

// "seq 1M Q8T1 read", "rnd 4K Q32T1 write": the figure's name in tables and records.
std::string ProfileFigureName(const ProfileFigure& figure, TransferKind transfer);

// The job that measures the figure for durationMs over a file of fileBytes (its whole blocks),
// opened with the cache mode's flags; writes send writeData.
DepthJob ProfileJob(const ProfileFigure& figure, TransferKind transfer, std::uint64_t fileBytes,
                    std::uint32_t durationMs, DWORD openFlags, const char* writeData,
                    std::uint64_t seed);
