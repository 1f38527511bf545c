#pragma once
// The "sustained" part of a record of that kind, as JSON and back.

#include "engine/sustained_facts.h"

#include <nlohmann/json.hpp>

nlohmann::ordered_json SustainedToJson(const SustainedFacts& facts);

// Throws nlohmann's exceptions for a part that is not one, as the record's reader expects.
SustainedFacts SustainedFromJson(const nlohmann::json& part);
