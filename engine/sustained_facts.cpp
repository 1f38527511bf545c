/*
 * Ties each way a sustained write can end to the text a record stores for it, through one table
 * read in both directions, and finds the hottest sample.
 */
#include "engine/sustained_facts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<SustainedEnd, const char*>, 4> kEndKeys{{
    {SustainedEnd::Done, "done"},
    {SustainedEnd::Stopped, "stopped"},
    {SustainedEnd::ReserveReached, "reserve reached"},
    {SustainedEnd::Failed, "failed"},
}};

} // namespace

const char* SustainedEndKey(SustainedEnd end) {
    for (const auto& [value, key] : kEndKeys)
        if (value == end) return key;
    // Reached only by a value that has no row in the table.
    return "failed";
}

std::optional<SustainedEnd> SustainedEndFromKey(const std::string& key) {
    for (const auto& [value, name] : kEndKeys)
        if (key == name) return value;
    return std::nullopt;
}

std::optional<double> SustainedFacts::HighestCelsius() const {
    // On an empty vector max_element returns end(), which must not be dereferenced.
    if (temperatures.empty()) return std::nullopt;
    return std::max_element(temperatures.begin(), temperatures.end(),
                            [](const TemperatureSample& a, const TemperatureSample& b) {
                                return a.celsius < b.celsius;
                            })
        ->celsius;
}
