#pragma once
// What a record of kind "sustained" keeps beside its one write phase: how much the write meant
// to write and what it kept free, how it ended, the disk's temperature once a second, and the
// curve's reading with its sentence.

#include "engine/curve_reading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class SustainedEnd {
    Done,           // the whole amount was written
    Stopped,        // a signal, Ctrl-C or a closed standard output stopped it
    ReserveReached, // another program took space: it stopped to keep the reserve free
    Failed,         // the system refused the file or a write
};

// "done", "stopped", "reserve reached", "failed".
const char* SustainedEndKey(SustainedEnd end);
std::optional<SustainedEnd> SustainedEndFromKey(const std::string& key);

struct TemperatureSample {
    std::uint32_t elapsedMs = 0; // the write's elapsed time
    double celsius = 0;
};

struct SustainedFacts {
    std::uint64_t plannedBytes = 0;
    std::uint64_t reserveBytes = 0;
    std::uint64_t freeBytesBefore = 0;
    SustainedEnd end = SustainedEnd::Done;
    std::vector<TemperatureSample> temperatures; // none when the disk states no temperature
    CurveReading reading;
    std::string sentence;

    std::optional<double> HighestCelsius() const;
};
