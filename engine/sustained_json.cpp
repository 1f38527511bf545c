/*
 * Turns the facts of a sustained write into JSON and back. The reader asks for the same keys as
 * the writer sets, so a key has to change in both functions. Reading is strict: a missing member,
 * a wrong type, a negative count or an unknown end throws, and the caller gets no half-filled
 * facts.
 */
#include "engine/sustained_json.h"

#include "engine/decimal_text.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kRateDecimals = 1;

// Rounding happens only on writing, so a rate read back may differ slightly from the one measured.
double Rate(double mbPerSecond) {
    return RoundedDecimal(mbPerSecond, kRateDecimals);
}

// A member that must be there, of the type asked for.
template <typename Value> Value Get(const nlohmann::json& object, const char* key) {
    // at() throws on a missing key, where operator[] on a const object would be undefined; get()
    // throws on a type it cannot convert. Unknown extra members are ignored.
    return object.at(key).get<Value>();
}

// The type is checked by hand because get() would convert a number silently: -1 would wrap to a
// huge count and 1.5 would become 1. The second test admits a non-negative value held as a signed
// integer, as JSON built in code may hold it.
std::uint64_t Bytes(const nlohmann::json& object, const char* key) {
    const nlohmann::json& value = object.at(key);
    if (!value.is_number_unsigned() &&
        !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
        throw std::invalid_argument(std::string("sustained.") + key + " is not a byte count");
    return value.get<std::uint64_t>();
}

// Narrows to the 32 bits the times are kept in: 4294967295 passes, 4294967296 throws instead of
// wrapping to 0.
std::uint32_t Ms(const nlohmann::json& object, const char* key) {
    const std::uint64_t value = Bytes(object, key);
    if (value > 0xFFFFFFFFu)
        throw std::invalid_argument(std::string("sustained.") + key + " is out of range");
    return static_cast<std::uint32_t>(value);
}

} // namespace

nlohmann::ordered_json SustainedToJson(const SustainedFacts& facts) {
    // Made an array at once, so a write without samples stores [] and not null; the same goes for
    // the three lists below.
    Json temperatures = Json::array();
    for (const TemperatureSample& sample : facts.temperatures)
        temperatures.push_back({{"elapsedMs", sample.elapsedMs}, {"celsius", sample.celsius}});
    Json plateaus = Json::array();
    for (const CurvePlateau& plateau : facts.reading.plateaus)
        plateaus.push_back({{"startBytes", plateau.startBytes},
                            {"endBytes", plateau.endBytes},
                            {"startMs", plateau.startMs},
                            {"endMs", plateau.endMs},
                            {"mbPerSecond", Rate(plateau.mbPerSecond)}});
    Json falls = Json::array();
    for (const CurveFall& fall : facts.reading.falls)
        falls.push_back({{"atBytes", fall.atBytes},
                         {"atMs", fall.atMs},
                         {"fromMBPerSecond", Rate(fall.fromMBPerSecond)},
                         {"toMBPerSecond", Rate(fall.toMBPerSecond)}});
    Json stalls = Json::array();
    for (const CurveStall& stall : facts.reading.stalls)
        stalls.push_back(
            {{"atBytes", stall.atBytes}, {"startMs", stall.startMs}, {"lengthMs", stall.lengthMs}});
    return {{"plannedBytes", facts.plannedBytes},
            {"reserveBytes", facts.reserveBytes},
            {"freeBytesBefore", facts.freeBytesBefore},
            {"end", SustainedEndKey(facts.end)},
            {"temperatures", temperatures},
            {"plateaus", plateaus},
            {"falls", falls},
            {"stalls", stalls},
            {"sentence", facts.sentence}};
}

SustainedFacts SustainedFromJson(const nlohmann::json& part) {
    SustainedFacts facts;
    facts.plannedBytes = Bytes(part, "plannedBytes");
    facts.reserveBytes = Bytes(part, "reserveBytes");
    facts.freeBytesBefore = Bytes(part, "freeBytesBefore");
    const std::string end = Get<std::string>(part, "end");
    const std::optional<SustainedEnd> read = SustainedEndFromKey(end);
    // The reader refuses an unknown key; taking a default would report an end that the record does
    // not state.
    if (!read) throw std::invalid_argument("sustained.end has an unknown value \"" + end + "\"");
    facts.end = *read;
    for (const nlohmann::json& sample : part.at("temperatures"))
        facts.temperatures.push_back({Ms(sample, "elapsedMs"), Get<double>(sample, "celsius")});
    // The braces fill the plateau by position, so these reads must keep the order of its fields;
    // so must those for the falls and stalls.
    for (const nlohmann::json& plateau : part.at("plateaus"))
        facts.reading.plateaus.push_back({Bytes(plateau, "startBytes"), Bytes(plateau, "endBytes"),
                                          Ms(plateau, "startMs"), Ms(plateau, "endMs"),
                                          Get<double>(plateau, "mbPerSecond")});
    for (const nlohmann::json& fall : part.at("falls"))
        facts.reading.falls.push_back({Bytes(fall, "atBytes"), Ms(fall, "atMs"),
                                       Get<double>(fall, "fromMBPerSecond"),
                                       Get<double>(fall, "toMBPerSecond")});
    for (const nlohmann::json& stall : part.at("stalls"))
        facts.reading.stalls.push_back(
            {Bytes(stall, "atBytes"), Ms(stall, "startMs"), Ms(stall, "lengthMs")});
    facts.sentence = Get<std::string>(part, "sentence");
    return facts;
}
