#pragma once
// A run record as JSON and back: the whole record under a top-level "schema" number, described
// by docs/run-record.schema.json. Rates are written as the decimals the result lines print.

#include "engine/run_record.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The record with the median MB/s of each phase over its complete runs.
nlohmann::ordered_json RecordToJson(const RunRecord& record);

// The record a document holds; nullopt, with the reason in *error (when given), for a document of
// another schema or one that is not a run record.
std::optional<RunRecord> RecordFromJson(const nlohmann::json& document, std::string* error);
