// The record's limits are one set: every number the JSON Schema bounds is refused by the loader
// one step past its bound, in every sample record where it appears, and the bounds the schema
// states for a run's settings are the program's own constants.
#include "engine/depth_settings.h"
#include "engine/profile_figures.h"
#include "engine/record_json.h"
#include "engine/run_plan.h"
#include "engine/run_record.h"
#include "sample_records.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

Json Schema() {
    std::ifstream file(VARNEL_SOURCE_DIR "/docs/run-record.schema.json");
    return Json::parse(file, nullptr, false);
}

// A number the schema bounds, where a record holds it.
struct Bounded {
    Json::json_pointer where;
    bool whole = false;
    std::optional<double> minimum;
    std::optional<double> maximum;
};

class LimitWalk {
public:
    explicit LimitWalk(const Json& schema) : schema_(schema) {}

    // Every bounded number of the instance, following properties, items and $ref (the
    // conditions in if, then and not only say which fields are present).
    void Walk(const Json& instance, const Json& node, const Json::json_pointer& where,
              std::vector<Bounded>* found) const {
        const Json& resolved = Resolve(node);
        if (resolved.contains("minimum") || resolved.contains("maximum")) {
            Bounded bounded{where, IsWhole(resolved), std::nullopt, std::nullopt};
            if (resolved.contains("minimum")) bounded.minimum = resolved["minimum"].get<double>();
            if (resolved.contains("maximum")) bounded.maximum = resolved["maximum"].get<double>();
            found->push_back(bounded);
        }
        for (const char* branch : {"oneOf", "anyOf"})
            if (resolved.contains(branch) && !instance.is_null())
                for (const Json& choice : resolved[branch])
                    if (Resolve(choice).contains("properties"))
                        Walk(instance, choice, where, found);
        if (instance.is_object() && resolved.contains("properties"))
            for (const auto& [key, value] : instance.items())
                if (resolved["properties"].contains(key))
                    Walk(value, resolved["properties"][key], where / key, found);
        if (instance.is_array() && resolved.contains("items"))
            for (std::size_t i = 0; i < instance.size(); ++i)
                Walk(instance[i], resolved["items"], where / i, found);
    }

private:
    const Json& Resolve(const Json& node) const {
        if (!node.contains("$ref")) return node;
        const std::string ref = node["$ref"].get<std::string>();
        return schema_.at(Json::json_pointer(ref.substr(1)));
    }
    static bool IsWhole(const Json& node) {
        const Json& type = node.value("type", Json());
        return type == "integer" || (type.is_array() && type[0] == "integer");
    }

    const Json& schema_;
};

struct Sample {
    const char* name;
    RunRecord (*make)();
};

void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.name;
}

class RecordLimits : public testing::TestWithParam<Sample> {};

TEST_P(RecordLimits, TheLoaderRefusesEveryNumberOneStepPastTheSchemasBound) {
    const Json schema = Schema();
    ASSERT_TRUE(schema.is_object());
    // As a file holds it: its numbers read back as a reader of the file finds them.
    const Json record = Json::parse(RecordToJson(GetParam().make()).dump());
    std::string error;
    ASSERT_TRUE(RecordFromJson(record, &error)) << error;
    std::vector<Bounded> bounded;
    LimitWalk(schema).Walk(record, schema, Json::json_pointer(), &bounded);
    ASSERT_FALSE(bounded.empty());
    for (const Bounded& number : bounded) {
        const double step = number.whole ? 1 : 0.5;
        for (const std::optional<double>& past :
             {number.minimum ? std::optional<double>(*number.minimum - step) : std::nullopt,
              number.maximum ? std::optional<double>(*number.maximum + step) : std::nullopt}) {
            if (!past) continue;
            Json edited = record;
            if (number.whole)
                edited[number.where] = static_cast<std::int64_t>(*past);
            else
                edited[number.where] = *past;
            EXPECT_FALSE(RecordFromJson(edited, &error))
                << number.where.to_string() << " = " << edited[number.where].dump()
                << " is past the schema's bound, yet loads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RecordLimits,
    testing::Values(Sample{"Complete", sample::Complete}, Sample{"Aborted", sample::Aborted},
                    Sample{"AtDepth", sample::AtDepth},
                    Sample{"CappedThreads", sample::CappedThreads},
                    Sample{"Layered", sample::Layered}, Sample{"Profile", sample::Profile},
                    Sample{"Sustained", sample::Sustained}),
    [](const testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

// The schema states the bounds of a run's settings as the program's constants give them.
TEST(RecordLimits, TheSchemasSettingsAreTheProgramsConstants) {
    const Json schema = Schema();
    ASSERT_TRUE(schema.is_object());
    const Json& settings = schema["properties"]["settings"]["properties"];
    const Json& figure = schema["$defs"]["figure"]["properties"];
    struct Limit {
        const Json& field;
        std::int64_t minimum;
        std::int64_t maximum;
    };
    for (const Limit& limit : std::vector<Limit>{
             {settings["sizeMB"], 1, kLargestTestSizeMB},
             {settings["blockKB"], 0, kLargestBlockSizeKB}, // 0: a profile's, whose figures have
             {settings["runs"], 1, kMostRuns},
             {settings["depth"], 1, kMaxDepth},
             {settings["threads"], 1, kMaxThreads},
             {settings["figureMs"], 1, static_cast<std::int64_t>(kLongestFigureSeconds * 1000)},
             {settings["requestedDepth"]["properties"]["depth"], 1, kMaxDepth},
             {settings["requestedDepth"]["properties"]["threads"], 1, kMaxThreads},
             {figure["blockKB"], 1, kLargestBlockSizeKB},
             {figure["depth"], 1, kMaxDepth},
             {figure["threads"], 1, kMaxThreads}}) {
        EXPECT_EQ(limit.field.value("minimum", Json()), limit.minimum) << limit.field.dump();
        EXPECT_EQ(limit.field.value("maximum", Json()), limit.maximum) << limit.field.dump();
    }
}

} // namespace
