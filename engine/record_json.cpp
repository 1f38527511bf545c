/*
 * Turns a run record into JSON and back, and refuses every document that is not exactly in a
 * record's shape. On the way out, small builders make the settings, storage, phases and figures,
 * and RecordToJson adds what only some kinds of record hold. On the way in, RecordFromJson checks
 * the schema number, then ReadRecord walks the document through Reader, which carries the path of
 * each value so that a fault can name its place. The order of reading matters: the kind decides
 * the field list, the settings bound the runs, and a sustained write's plan bounds its positions.
 * The first fault ends the reading by a throw, which RecordFromJson turns into a reason.
 */
#include "engine/record_json.h"

#include "engine/decimal_text.h"
#include "engine/phase_record.h"
#include "engine/profile_record.h"
#include "engine/record_median.h"
#include "engine/record_names.h"
#include "engine/sustained_facts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <regex>
#include <stdexcept>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// The decimals of each figure: the result lines print MB/s with one; a median of two such
// figures needs two.
constexpr int kRateDecimals = 1;
// The middle of 512.3 and 512.4 is 512.35, which one decimal could not hold.
constexpr int kMedianDecimals = 2;

// A figure that was not measured becomes null and its key stays in the object: the Fields lists of
// the reader demand the key, and RateOrNull takes the null back as an empty optional.
Json Decimal(const std::optional<double>& value, int decimals) {
    return value ? Json(RoundedDecimal(*value, decimals)) : Json();
}

// Keeps a count of 0 apart from no count at all, which is written as null.
Json OrNull(const std::optional<std::uint64_t>& value) {
    return value ? Json(*value) : Json();
}

// An empty text is written as null and never as "": ReadStorage refuses a device that is an empty
// string.
Json TextOrNull(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

// The keys must match the lists in ReadSettings name for name, since one key more or less makes
// the record unreadable. figureMs and requestedDepth are missing on purpose: RecordToJson adds
// them where the record has them.
Json SettingsJson(const RecordSettings& settings) {
    return {{"sizeMB", settings.sizeMB},
            {"blockKB", settings.blockKB},
            {"cache", CacheModeKey(settings.cacheMode)},
            {"flush", settings.flush},
            {"optimize", settings.optimise},
            {"random", RandomModeKey(settings.randomReadWrite)},
            {"runs", settings.runs},
            {"depth", settings.depth.depth},
            {"threads", settings.depth.threads},
            {"engine", IoEngineName(settings.engine)}};
}

// Only for the depth that was asked for. The depth that ran lies flat among the settings, as
// "depth" and "threads".
Json DepthJson(const DepthSettings& depth) {
    return {{"depth", depth.depth}, {"threads", depth.threads}};
}

constexpr int kQueueDepthDecimals = 2;

// There are two levels of absence: without a summary the whole object is null, while inside a
// summary a single percentile may be null. The mean and the maximum are plain numbers in every
// summary, and ReadLatency refuses null for them.
Json LatencyJson(const std::optional<LatencySummary>& latency) {
    if (!latency) return Json();
    return {{"count", latency->count},
            {"meanUs", RoundedDecimal(latency->meanUs, kRecordedLatencyDecimals)},
            {"p50Us", Decimal(latency->p50Us, kRecordedLatencyDecimals)},
            {"p90Us", Decimal(latency->p90Us, kRecordedLatencyDecimals)},
            {"p99Us", Decimal(latency->p99Us, kRecordedLatencyDecimals)},
            {"p999Us", Decimal(latency->p999Us, kRecordedLatencyDecimals)},
            {"p9999Us", Decimal(latency->p9999Us, kRecordedLatencyDecimals)},
            {"maxUs", RoundedDecimal(latency->maxUs, kRecordedLatencyDecimals)}};
}

// Rotational has three states, true, false and null for unknown, so it must not be flattened to a
// plain bool. The link is null as a whole or holds both its text and its speed.
Json DiskJson(const DiskIdentity& disk) {
    return {{"name", disk.name},
            {"vendor", disk.vendor},
            {"model", disk.model},
            {"sizeBytes", disk.sizeBytes},
            {"rotational", disk.rotational ? Json(*disk.rotational) : Json()},
            {"logicalSectorBytes", disk.logicalSectorBytes},
            {"physicalSectorBytes", disk.physicalSectorBytes},
            {"transport", TransportName(disk.transport)},
            {"link", disk.link ? Json{{"text", disk.link->text},
                                      {"bitsPerSecond", disk.link->bitsPerSecond}}
                               : Json()},
            {"backingFile", disk.backingFile}};
}

Json StorageJson(const StorageIdentity& storage) {
    // Starting from Json::array() makes an empty list come out as []. A default Json would stay
    // null when nothing is pushed, and Reader::Count refuses null.
    Json layers = Json::array();
    for (const LayerIdentity& layer : storage.layers)
        layers.push_back({{"name", layer.name}, {"kind", layer.kind}, {"label", layer.label}});
    Json disks = Json::array();
    for (const DiskIdentity& disk : storage.disks)
        disks.push_back(DiskJson(disk));
    return {{"device", TextOrNull(storage.device)}, {"layers", layers}, {"disks", disks}};
}

// Used for the phases of a run and for the result of a profile's figure, so a field added here
// appears in both, and ReadPhase has to list it for the schema that brings it.
Json PhaseJson(const PhaseRecord& phase) {
    Json samples = Json::array();
    for (const PhaseSample& sample : phase.samples)
        samples.push_back({{"elapsedMs", sample.elapsedMs}, {"bytes", sample.bytes}});
    // The phase's end is spread over two keys: "outcome" says how it ended and "failedAt" where it
    // failed, null when FailureKey has nothing to name. ReadPhase puts the two together again with
    // PhaseEndFromKeys.
    const char* failure = FailureKey(phase.end);
    return {
        {"phase", PhaseName(phase.phase)},
        {"outcome", PhaseEndKey(phase.end)},
        {"failedAt", failure ? Json(failure) : Json()},
        {"bytes", phase.bytes},
        {"elapsedMs", phase.elapsedMs},
        {"elapsedNs", OrNull(phase.elapsedNs)},
        {"mbPerSecond", Decimal(phase.mbPerSecond, kRateDecimals)},
        {"operationsPerSecond", Decimal(phase.operationsPerSecond, kRateDecimals)},
        {"microsecondsPerOperation", Decimal(phase.microsecondsPerOperation, kRateDecimals)},
        {"deviceBytes", OrNull(phase.deviceBytes)},
        {"deviceReadBytes", OrNull(phase.deviceReadBytes)},
        {"deviceWrittenBytes", OrNull(phase.deviceWrittenBytes)},
        {"verdict", phase.verdict ? Json(VerdictName(*phase.verdict)) : Json()},
        {"verdictText", phase.verdictText},
        {"line", phase.line},
        {"error", phase.error},
        {"samples", samples},
        {"latency", LatencyJson(phase.latency)},
        {"deviceQueueDepth", Decimal(phase.deviceQueueDepth, kQueueDepthDecimals)},
        {"fileSpace", phase.spaceAllocated ? Json(FileSpaceKey(*phase.spaceAllocated)) : Json()}};
}

// A profile's figure: which it is, and its result as a phase's.
Json FigureJson(const ProfileFigureRecord& figure) {
    // The name under "figure" is derived from the figure and its transfer. ReadFigure demands the
    // key but rebuilds the figure from the fields after it, so these must be enough to tell one
    // figure from another.
    return {{"figure", ProfileFigureName(figure.figure, figure.transfer)},
            {"access", AccessKey(figure.figure.access)},
            {"transfer", TransferKey(figure.transfer)},
            {"blockKB", figure.figure.blockSizeKB},
            {"depth", figure.figure.depth.depth},
            {"threads", figure.figure.depth.threads},
            {"result", PhaseJson(figure.result)}};
}

// A sustained write's facts beside its one phase: what it meant to write, how it ended, the
// disk's temperature and the curve's reading.
Json SustainedJson(const SustainedFacts& facts) {
    // As in StorageJson, each list starts as an array, so a write without temperatures, falls or
    // stalls still gives [] under each key.
    Json temperatures = Json::array();
    for (const TemperatureSample& sample : facts.temperatures)
        temperatures.push_back({{"elapsedMs", sample.elapsedMs}, {"celsius", sample.celsius}});
    Json plateaus = Json::array();
    for (const CurvePlateau& plateau : facts.reading.plateaus)
        plateaus.push_back({{"startBytes", plateau.startBytes},
                            {"endBytes", plateau.endBytes},
                            {"startMs", plateau.startMs},
                            {"endMs", plateau.endMs},
                            {"mbPerSecond", RoundedDecimal(plateau.mbPerSecond, kRateDecimals)}});
    // Both rates are rounded to one decimal, and ReadSustained wants the second lower than the
    // first after that rounding: a fall from 500.04 to 500.01 would be written as 500.0 to 500.0
    // and refused when read.
    Json falls = Json::array();
    for (const CurveFall& fall : facts.reading.falls)
        falls.push_back({{"atBytes", fall.atBytes},
                         {"atMs", fall.atMs},
                         {"fromMBPerSecond", RoundedDecimal(fall.fromMBPerSecond, kRateDecimals)},
                         {"toMBPerSecond", RoundedDecimal(fall.toMBPerSecond, kRateDecimals)}});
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

// A reader that stops at the first fault, naming where it is: "runs[0].phases[2].bytes". Every
// object is read against the list of its fields, so that a field of another program (or of a
// later schema) is refused rather than silently dropped.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One JSON value together with its path from the document's root. Member and Element step down and
// lengthen the path, the other methods check the kind of the value before they hand it out, and a
// failed check throws Malformed.
class Reader {
public:
    Reader(const nlohmann::json& value, std::string where)
        : value_(value), where_(std::move(where)) {}

    // The object has exactly these fields, and perhaps some of the optional ones: none missing,
    // none of its own.
    void Fields(std::initializer_list<const char*> names,
                std::initializer_list<const char*> optional = {}) const {
        // Missing fields are looked for before unlisted ones, so a document with both faults is
        // refused for the missing field.
        if (!value_.is_object()) Fail("is not an object");
        for (const char* name : names)
            if (!value_.contains(name)) throw Malformed(Path(name) + " is missing");
        // Comparing with a std::string key compares the characters. Two const char* would compare
        // addresses, and equal names could then count as different.
        const auto listed = [](std::initializer_list<const char*> list, const std::string& key) {
            return std::any_of(list.begin(), list.end(),
                               [&](const char* name) { return key == name; });
        };
        for (const auto& item : value_.items())
            if (!listed(names, item.key()) && !listed(optional, item.key()))
                throw Malformed(Path(item.key()) + " is not a field a run record has");
    }

    // False for a value that is no object, where Member would throw: this only asks whether an
    // optional field is there.
    bool Has(const char* key) const { return value_.is_object() && value_.contains(key); }

    // From "runs[0]" the member "phases" gets the path "runs[0].phases". The kind is checked here
    // too, so the method also works where Fields was not called first.
    Reader Member(const char* key) const {
        if (!value_.is_object()) Fail("is not an object");
        const auto found = value_.find(key);
        if (found == value_.end()) throw Malformed(Path(key) + " is missing");
        return Reader(*found, Path(key));
    }

    // The index has to be below Count(). For one beyond the end, at() throws the library's own
    // exception, which RecordFromJson can only report without a place.
    Reader Element(std::size_t index) const {
        return Reader(value_.at(index), where_ + "[" + std::to_string(index) + "]");
    }

    // The check on the kind matters because the library gives null a size of 0 and an object the
    // number of its members: null would otherwise pass for an empty list.
    std::size_t Count() const {
        if (!value_.is_array()) Fail("is not an array");
        return value_.size();
    }

    bool IsNull() const { return value_.is_null(); }
    bool IsNumber() const { return value_.is_number(); }
    // Takes the value without a check of its own: ask IsNumber() first, as ReadSustained does for
    // the temperatures.
    double Number() const { return value_.get<double>(); }

    std::string Text() const {
        if (!value_.is_string()) Fail("is not a string");
        return value_.get<std::string>();
    }

    // Null and "" give the same result. A caller to whom the difference matters has to ask
    // IsNull() as well, as ReadStorage does for the device.
    std::string TextOrEmpty() const { return IsNull() ? std::string() : Text(); }

    bool Flag() const {
        if (!value_.is_boolean()) Fail("is not true or false");
        return value_.get<bool>();
    }

    // The value must be an integer in the JSON text and fit Integer: 1.0 is refused as no whole
    // number, while -1 or 4294967296 read as std::uint32_t is refused as out of range.
    template <typename Integer> Integer Whole() const {
        if (!value_.is_number_integer()) Fail("is not a whole number");
        // The library keeps integers without a minus sign as unsigned and negative ones as signed.
        // Each is taken in its own type, since reading 18446744073709551615 as std::int64_t would
        // give -1. std::in_range then compares by value whatever the signs.
        const bool fits = value_.is_number_unsigned()
                              ? std::in_range<Integer>(value_.get<std::uint64_t>())
                              : std::in_range<Integer>(value_.get<std::int64_t>());
        if (!fits) Fail("is out of range");
        return value_.is_number_unsigned() ? static_cast<Integer>(value_.get<std::uint64_t>())
                                           : static_cast<Integer>(value_.get<std::int64_t>());
    }

    // A whole number from least to most.
    template <typename Integer> Integer WholeWithin(Integer least, Integer most) const {
        // Whole() has already refused what does not fit the type, so the bounds need only be
        // checked among values of Integer. Both bounds are allowed values.
        const Integer value = Whole<Integer>();
        if (std::cmp_less(value, least) || std::cmp_greater(value, most))
            Fail("is " + std::to_string(value) + ", outside " + std::to_string(least) + " to " +
                 std::to_string(most));
        return value;
    }

    // Null is the one way to say there is no number; text, fractions and values out of range are
    // still refused by Whole().
    template <typename Integer> std::optional<Integer> WholeOrNull() const {
        if (IsNull()) return std::nullopt;
        return Whole<Integer>();
    }

    // A rate: a number of zero or more, or null.
    std::optional<double> RateOrNull() const {
        // An integer is accepted as well as a fraction, so 500 and 500.0 read alike. Zero is a
        // valid rate and not the same as null.
        if (IsNull()) return std::nullopt;
        if (!value_.is_number()) Fail("is not a number");
        const double value = value_.get<double>();
        if (!std::isfinite(value) || value < 0.0) Fail("is not a rate of zero or more");
        return value;
    }

    // A rate that must be there.
    double Rate() const {
        // RateOrNull() lets null through, so it is refused here, with the same words a text or a
        // list would get.
        const std::optional<double> value = RateOrNull();
        if (!value) Fail("is not a number");
        return *value;
    }

    // The parse function decides which names exist and answers with an empty optional for others.
    // Value is deduced from its return type, so the enum and its parser cannot be mismatched at
    // the call.
    template <typename Value> Value Named(std::optional<Value> (*parse)(const std::string&)) const {
        const std::string text = Text();
        const std::optional<Value> value = parse(text);
        if (!value) Fail("has an unknown value \"" + text + "\"");
        return *value;
    }

    // Marked noreturn so that code after a failed check may count on the check having held, as the
    // *value in Rate() and Named() does. The root has an empty path and is called "the document".
    [[noreturn]] void Fail(const std::string& reason) const {
        throw Malformed((where_.empty() ? std::string("the document") : where_) + " " + reason);
    }

private:
    // At the root there is no leading dot: "settings" there, "settings.depth" one level below.
    std::string Path(const std::string& key) const {
        return where_.empty() ? key : where_ + "." + key;
    }

    // Only a reference: the parsed document must outlive every Reader made from it, which holds
    // because RecordFromJson keeps it for the whole reading. The path is a copy, so a Reader may
    // outlast the one it came from.
    const nlohmann::json& value_;
    std::string where_;
};

// "2026-12-17T14:05:09Z", as the record writes its times.
std::string UtcTime(const Reader& time) {
    // Static, so the pattern is compiled on the first call and then reused for both times of every
    // record.
    static const std::regex kUtcTime("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z");
    const std::string text = time.Text();
    if (!std::regex_match(text, kUtcTime)) time.Fail("is not a UTC time like 2026-12-17T14:05:09Z");
    return text;
}

// Operations in flight on each thread and threads, within what a run can be given.
DepthSettings ReadDepth(const Reader& depth, const Reader& threads) {
    // Braces are evaluated from left to right, so when both numbers are wrong the fault named is
    // that of the depth.
    return {depth.WholeWithin<std::int32_t>(1, kMaxDepth),
            threads.WholeWithin<std::int32_t>(1, kMaxThreads)};
}

// The list of allowed fields depends on the schema and the kind together, so both must be known
// before the settings are read. What an older schema lacks keeps the value RecordSettings starts
// with.
RecordSettings ReadSettings(const Reader& settings, int schema, RecordKind kind) {
    const bool profile = kind == RecordKind::Profile;
    // Schema 3: what was asked, where the depth that ran differs from it.
    const std::initializer_list<const char*> none = {};
    // Named lists, because an initializer_list only points to its elements: the arrays behind
    // these two live until the function ends, and so the copy picked by the conditional below
    // stays valid.
    const std::initializer_list<const char*> asked = {"requestedDepth"};
    if (schema == 1)
        settings.Fields({"sizeMB", "blockKB", "cache", "flush", "optimize", "random", "runs"});
    else if (profile)
        settings.Fields({"sizeMB", "blockKB", "cache", "flush", "optimize", "random", "runs",
                         "depth", "threads", "engine", "figureMs"},
                        schema >= 3 ? asked : none);
    else
        settings.Fields({"sizeMB", "blockKB", "cache", "flush", "optimize", "random", "runs",
                         "depth", "threads", "engine"},
                        schema >= 3 ? asked : none);
    RecordSettings read;
    // Must come before the check of requestedDepth, which compares with read.depth.
    if (schema >= 2) {
        read.depth = ReadDepth(settings.Member("depth"), settings.Member("threads"));
        read.engine = settings.Member("engine").Named(IoEngineFromName);
    }
    // Fields has already refused the key for schemas 1 and 2, so no check of the schema is needed
    // here.
    if (settings.Has("requestedDepth")) {
        const Reader requested = settings.Member("requestedDepth");
        requested.Fields({"depth", "threads"});
        read.requestedDepth = ReadDepth(requested.Member("depth"), requested.Member("threads"));
        // With depth 32 on 1 thread asked for and the same run, the key must be absent. Its
        // presence alone then says that the run differed from the request.
        if (*read.requestedDepth == read.depth)
            requested.Fail("is the depth that ran: the record keeps it only where they differ");
    }
    read.sizeMB = settings.Member("sizeMB").WholeWithin<std::int32_t>(1, kLargestTestSizeMB);
    // A profile's figures name their own block sizes: its settings have none.
    read.blockKB =
        settings.Member("blockKB").WholeWithin<std::int32_t>(profile ? 0 : 1, kLargestBlockSizeKB);
    // At most 3,600,000 ms, which is one hour for each figure. Only a profile's field list has the
    // key; for other kinds figureMs keeps its initial value.
    if (profile)
        read.figureMs = settings.Member("figureMs").WholeWithin<std::uint32_t>(1, 3'600'000);
    read.cacheMode = settings.Member("cache").Named(CacheModeFromKey);
    read.flush = settings.Member("flush").Flag();
    read.optimise = settings.Member("optimize").Flag();
    read.randomReadWrite = settings.Member("random").Named(RandomReadWriteFromKey);
    // ReadRecord takes this as the most runs the file may list and casts it to std::size_t. The
    // lower bound of 1 matters there, as a negative number would become a huge limit.
    read.runs = settings.Member("runs").WholeWithin<int>(1, kMostRuns);
    return read;
}

// The text fields may be empty but not null or absent. Only rotational and link can be null, and
// then their optionals stay empty.
DiskIdentity ReadDisk(const Reader& disk) {
    disk.Fields({"name", "vendor", "model", "sizeBytes", "rotational", "logicalSectorBytes",
                 "physicalSectorBytes", "transport", "link", "backingFile"});
    DiskIdentity read;
    read.name = disk.Member("name").Text();
    read.vendor = disk.Member("vendor").Text();
    read.model = disk.Member("model").Text();
    read.sizeBytes = disk.Member("sizeBytes").Whole<std::uint64_t>();
    const Reader rotational = disk.Member("rotational");
    if (!rotational.IsNull()) read.rotational = rotational.Flag();
    read.logicalSectorBytes = disk.Member("logicalSectorBytes").Whole<std::uint32_t>();
    read.physicalSectorBytes = disk.Member("physicalSectorBytes").Whole<std::uint32_t>();
    read.transport = disk.Member("transport").Named(TransportFromKey);
    const Reader link = disk.Member("link");
    if (!link.IsNull()) {
        // The link is an object of its own, so its fields need their own list: the list for the
        // disk checks only the disk's direct members.
        link.Fields({"text", "bitsPerSecond"});
        read.link = LinkRate{link.Member("text").Text(),
                             link.Member("bitsPerSecond").Whole<std::uint64_t>()};
    }
    read.backingFile = disk.Member("backingFile").Text();
    return read;
}

// One StorageIdentity comes from two objects of the document: "folder" gives the path and its
// mount, "storage" the device with its layers and disks. RecordJsonOfEveryKind splits it the same
// way.
StorageIdentity ReadStorage(const Reader& folder, const Reader& storage) {
    folder.Fields({"path", "fileSystemType", "mountPoint", "mountOptions"});
    storage.Fields({"device", "layers", "disks"});
    StorageIdentity read;
    read.path = folder.Member("path").Text();
    read.fileSystemType = folder.Member("fileSystemType").Text();
    read.mountPoint = folder.Member("mountPoint").Text();
    read.mountOptions = folder.Member("mountOptions").Text();
    const Reader device = storage.Member("device");
    read.device = device.TextOrEmpty();
    // Each state has one spelling: a missing device is null. TextOrEmpty() has made null and ""
    // alike by now, so the original value is asked again.
    if (!device.IsNull() && read.device.empty()) device.Fail("is empty; a record writes null");
    const Reader layers = storage.Member("layers");
    // Count() in the loop's condition also checks the kind: it runs before the first pass, so a
    // "layers" that is no array is refused here.
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const Reader layer = layers.Element(i);
        layer.Fields({"name", "kind", "label"});
        read.layers.push_back({layer.Member("name").Text(), layer.Member("kind").Text(),
                               layer.Member("label").Text()});
    }
    const Reader disks = storage.Member("disks");
    for (std::size_t i = 0; i < disks.Count(); ++i)
        read.disks.push_back(ReadDisk(disks.Element(i)));
    return read;
}

LatencySummary ReadLatency(const Reader& latency, int schema) {
    latency.Fields({"count", "meanUs", "p50Us", "p90Us", "p99Us", "p999Us", "p9999Us", "maxUs"});
    LatencySummary read;
    read.count = latency.Member("count").Whole<std::uint64_t>();
    // For the figures that must be there. Null passes RateOrNull() and is refused here, with the
    // key in the fault's path.
    const auto figure = [&latency](const char* key) {
        const std::optional<double> value = latency.Member(key).RateOrNull();
        if (!value) latency.Member(key).Fail("is not a number");
        return *value;
    };
    // Schema 3 gives a percentile only where the count supports it; earlier ones always did,
    // and are read as they are.
    const auto percentile = [&](const char* key) -> std::optional<double> {
        // In a schema 3 record a null p9999Us is an answer and leaves the optional empty; in
        // schema 2 the same null is a fault.
        if (schema >= 3) return latency.Member(key).RateOrNull();
        return figure(key);
    };
    read.meanUs = figure("meanUs");
    read.p50Us = percentile("p50Us");
    read.p90Us = percentile("p90Us");
    read.p99Us = percentile("p99Us");
    read.p999Us = percentile("p999Us");
    read.p9999Us = percentile("p9999Us");
    read.maxUs = figure("maxUs");
    return read;
}

// Bytes a phase of these settings moves at most: what its plan moves when it completes.
std::uint64_t MostPhaseBytes(const RecordSettings& settings, TimedPhase phase) {
    // Only the test size and the block size are handed on, so the limit rests on these two and the
    // phase. Depth, threads and engine play no part in it.
    RunSettings run;
    run.testSizeMB = settings.sizeMB;
    run.blockSizeKB = settings.blockKB;
    const std::optional<RunPlan> plan = PlanRun(run);
    // Settings that cannot be planned give a limit of 0, so such a record may hold only phases
    // that moved no bytes.
    return plan ? plan->PhaseBytes(phase) : 0;
}

// Timed is for phases whose length is not set by the size of the test file, the figures of a
// profile and a sustained write. It lifts the limit on bytes, and a caller with a limit of its own
// has to check it afterwards.
PhaseRecord ReadPhase(const Reader& phase, const RecordSettings& settings, int schema,
                      bool timed = false) {
    // One list for each shape of a phase. The lists for schemas 1 and 2 are fixed, as files of
    // that shape exist; a new field belongs in the list of a new schema.
    if (schema == 1)
        phase.Fields({"phase", "outcome", "failedAt", "bytes", "elapsedMs", "mbPerSecond",
                      "operationsPerSecond", "microsecondsPerOperation", "deviceBytes", "verdict",
                      "verdictText", "line", "error", "samples"});
    else if (schema == 2)
        phase.Fields({"phase", "outcome", "failedAt", "bytes", "elapsedMs", "mbPerSecond",
                      "operationsPerSecond", "microsecondsPerOperation", "deviceBytes",
                      "deviceReadBytes", "deviceWrittenBytes", "verdict", "verdictText", "line",
                      "error", "samples", "latency", "deviceQueueDepth"});
    else
        phase.Fields({"phase",
                      "outcome",
                      "failedAt",
                      "bytes",
                      "elapsedMs",
                      "elapsedNs",
                      "mbPerSecond",
                      "operationsPerSecond",
                      "microsecondsPerOperation",
                      "deviceBytes",
                      "deviceReadBytes",
                      "deviceWrittenBytes",
                      "verdict",
                      "verdictText",
                      "line",
                      "error",
                      "samples",
                      "latency",
                      "deviceQueueDepth",
                      "fileSpace"});
    PhaseRecord read;
    read.phase = phase.Member("phase").Named(PhaseFromKey);
    const std::string outcome = phase.Member("outcome").Text();
    const std::string failure = phase.Member("failedAt").TextOrEmpty();
    // Both keys are needed for one answer, and only pairs PhaseEndFromKeys knows are accepted. A
    // failedAt of null is read as an empty text.
    const std::optional<PhaseEnd> end = PhaseEndFromKeys(outcome, failure);
    if (!end)
        phase.Member("outcome").Fail("\"" + outcome + "\" with failedAt \"" + failure +
                                     "\" is not an outcome");
    read.end = *end;
    // The largest std::uint64_t as the limit lets every value of the type through, so a timed
    // phase is read by the same code below as any other. The phase must be known by now, since the
    // plan is asked for its bytes.
    const std::uint64_t mostBytes =
        timed ? std::numeric_limits<std::uint64_t>::max() : MostPhaseBytes(settings, read.phase);
    read.bytes = phase.Member("bytes").WholeWithin<std::uint64_t>(0, mostBytes);
    read.elapsedMs = phase.Member("elapsedMs").Whole<std::uint32_t>();
    if (schema >= 3) {
        read.elapsedNs = phase.Member("elapsedNs").WholeOrNull<std::uint64_t>();
        // The same time to the ms, as the tick and the clock read it apart.
        // A phase that read the clock took time: none would make every rate from it infinite.
        if (read.elapsedNs && *read.elapsedNs == 0)
            phase.Member("elapsedNs").Fail("is 0: a phase timed in ns took at least one");
        // Division drops the part of a ms, and one ms of difference is allowed. With elapsedMs
        // 2000, 2,001,999,999 ns gives 2001 and passes, while 2,002,000,000 ns gives 2002 and is
        // refused. The 1ull makes the sum 64 bits wide, so the largest elapsedMs does not wrap to
        // 0.
        if (read.elapsedNs && *read.elapsedNs / 1'000'000 > read.elapsedMs + 1ull)
            phase.Member("elapsedNs").Fail("is longer than elapsedMs");
    }
    // The three rates are taken as written, not worked out again from bytes and time. Null is
    // allowed for each, also for a phase that completed.
    read.mbPerSecond = phase.Member("mbPerSecond").RateOrNull();
    read.operationsPerSecond = phase.Member("operationsPerSecond").RateOrNull();
    read.microsecondsPerOperation = phase.Member("microsecondsPerOperation").RateOrNull();
    read.deviceBytes = phase.Member("deviceBytes").WholeOrNull<std::uint64_t>();
    // Schema 1 kept only their sum.
    if (schema >= 2) {
        read.deviceReadBytes = phase.Member("deviceReadBytes").WholeOrNull<std::uint64_t>();
        read.deviceWrittenBytes = phase.Member("deviceWrittenBytes").WholeOrNull<std::uint64_t>();
    }
    // The verdict may be null, but the text that goes with it must be a string, if need be an
    // empty one.
    const Reader verdict = phase.Member("verdict");
    if (!verdict.IsNull()) read.verdict = verdict.Named(VerdictFromName);
    read.verdictText = phase.Member("verdictText").Text();
    read.line = phase.Member("line").Text();
    read.error = phase.Member("error").Text();
    const Reader samples = phase.Member("samples");
    for (std::size_t i = 0; i < samples.Count(); ++i) {
        const Reader sample = samples.Element(i);
        sample.Fields({"elapsedMs", "bytes"});
        // A sample has the same limit as the whole phase, as no moment of it can have moved more
        // than the plan does in total.
        read.samples.push_back({sample.Member("elapsedMs").Whole<std::uint32_t>(),
                                sample.Member("bytes").WholeWithin<std::uint64_t>(0, mostBytes)});
    }
    if (schema >= 2) {
        const Reader latency = phase.Member("latency");
        if (!latency.IsNull()) read.latency = ReadLatency(latency, schema);
        read.deviceQueueDepth = phase.Member("deviceQueueDepth").RateOrNull();
    }
    if (schema >= 3) {
        const Reader fileSpace = phase.Member("fileSpace");
        // Null is accepted for every phase. A value, whichever it is, is accepted only for the
        // write, the one phase that can allocate space in the file.
        if (!fileSpace.IsNull()) read.spaceAllocated = fileSpace.Named(SpaceAllocatedFromKey);
        if (read.spaceAllocated && read.phase != TimedPhase::Write)
            fileSpace.Fail("is a write's: the " + std::string(PhaseName(read.phase)) +
                           " phase allocates no space");
    }
    return read;
}

// The phases must be the first ones of kTimedPhases, in that order and without a gap. A run that
// stopped early has fewer of them, down to none at all.
MeasuredRun ReadRun(const Reader& run, const RecordSettings& settings, int schema) {
    run.Fields({"complete", "phases"});
    const bool complete = run.Member("complete").Flag();
    const Reader phases = run.Member("phases");
    // This also keeps kTimedPhases[j] below within its array.
    if (phases.Count() > std::size(kTimedPhases)) phases.Fail("has more than three phases");
    MeasuredRun read;
    for (std::size_t j = 0; j < phases.Count(); ++j) {
        // Stored before it is checked, which does no harm: a failed check throws and the whole run
        // is dropped.
        read.phases.push_back(ReadPhase(phases.Element(j), settings, schema));
        if (read.phases.back().phase != kTimedPhases[j])
            phases.Element(j).Member("phase").Fail("is not the phase a run times in that place");
        // A run stops at the first phase that does not complete.
        if (j > 0 && read.phases[j - 1].end != PhaseEnd::Done)
            phases.Element(j).Fail("follows a phase that did not complete");
    }
    // The flag is not stored. It is compared with what the phases themselves say, so a file cannot
    // claim a completed run that its phases do not show.
    if (complete != read.Complete())
        run.Member("complete")
            .Fail(complete ? "is true for a run that did not complete"
                           : "is false for a run that completed");
    return read;
}

void CheckMedian(const Reader& median) {
    median.Fields({"write", "read", "random"});
    // The results are dropped on purpose: RateOrNull() is called for its throw on anything but
    // null or a rate.
    for (const char* phase : {"write", "read", "random"})
        median.Member(phase).RateOrNull();
}

// The settings are only passed on: with timed set, ReadPhase does not ask the plan for a limit.
// The block size here is at least 1 KB, unlike the one in a profile's settings, which may be 0.
ProfileFigureRecord ReadFigure(const Reader& figure, const RecordSettings& settings, int schema) {
    figure.Fields({"figure", "access", "transfer", "blockKB", "depth", "threads", "result"});
    ProfileFigureRecord read;
    read.figure.access = figure.Member("access").Named(AccessFromKey);
    read.transfer = figure.Member("transfer").Named(TransferFromKey);
    read.figure.blockSizeKB =
        figure.Member("blockKB").WholeWithin<std::int32_t>(1, kLargestBlockSizeKB);
    read.figure.depth = ReadDepth(figure.Member("depth"), figure.Member("threads"));
    // A figure runs for a time: its bytes have no bound of the file's.
    read.result = ReadPhase(figure.Member("result"), settings, schema, true);
    return read;
}

// The coldest and hottest a disk's sensor can sensibly state; beyond them the number is no
// temperature.
constexpr double kColdestCelsius = -273.15;
constexpr double kHottestCelsius = 1000.0;

SustainedFacts ReadSustained(const Reader& part) {
    part.Fields({"plannedBytes", "reserveBytes", "freeBytesBefore", "end", "temperatures",
                 "plateaus", "falls", "stalls", "sentence"});
    SustainedFacts read;
    // Read before everything else, because the positions of plateaus, falls and stalls below are
    // all checked against plannedBytes.
    read.plannedBytes = part.Member("plannedBytes").Whole<std::uint64_t>();
    read.reserveBytes = part.Member("reserveBytes").Whole<std::uint64_t>();
    read.freeBytesBefore = part.Member("freeBytesBefore").Whole<std::uint64_t>();
    // A sustained write is planned only where at least one block fits beside the reserve.
    if (read.plannedBytes == 0) part.Member("plannedBytes").Fail("is 0: nothing was planned");
    // The reserve is compared first so that the unsigned subtraction cannot wrap. With 100 bytes
    // free and 30 in reserve, a plan of 70 passes and 71 is refused; with 120 in reserve, 100 -
    // 120 would become a number near 2^64 and let any plan through.
    if (read.reserveBytes > read.freeBytesBefore ||
        read.plannedBytes > read.freeBytesBefore - read.reserveBytes)
        part.Member("plannedBytes")
            .Fail("and the reserve are more than the free space before the write");
    read.end = part.Member("end").Named(SustainedEndFromKey);
    const Reader temperatures = part.Member("temperatures");
    for (std::size_t i = 0; i < temperatures.Count(); ++i) {
        const Reader sample = temperatures.Element(i);
        sample.Fields({"elapsedMs", "celsius"});
        const auto elapsedMs = sample.Member("elapsedMs").Whole<std::uint32_t>();
        const Reader celsius = sample.Member("celsius");
        // RateOrNull() would not do here, as a temperature may be below zero and must not be null.
        if (!celsius.IsNumber()) celsius.Fail("is not a number");
        const double value = celsius.Number();
        // Written as a negated range so that a NaN, for which each comparison is false, would be
        // refused too.
        if (!(value >= kColdestCelsius && value <= kHottestCelsius))
            celsius.Fail("is not a temperature a disk states");
        // Two samples at the same ms are allowed; only a step back in time is refused.
        if (!read.temperatures.empty() && elapsedMs < read.temperatures.back().elapsedMs)
            sample.Member("elapsedMs").Fail("is earlier than the sample before it");
        read.temperatures.push_back({elapsedMs, value});
    }
    const Reader plateaus = part.Member("plateaus");
    for (std::size_t i = 0; i < plateaus.Count(); ++i) {
        const Reader plateau = plateaus.Element(i);
        plateau.Fields({"startBytes", "endBytes", "startMs", "endMs", "mbPerSecond"});
        CurvePlateau one;
        one.startBytes =
            plateau.Member("startBytes").WholeWithin<std::uint64_t>(0, read.plannedBytes);
        // The start is the lower bound, so a plateau may be empty but cannot run backwards. The
        // end of its time is held to the start in the same way.
        one.endBytes = plateau.Member("endBytes")
                           .WholeWithin<std::uint64_t>(one.startBytes, read.plannedBytes);
        one.startMs = plateau.Member("startMs").Whole<std::uint32_t>();
        one.endMs = plateau.Member("endMs").WholeWithin<std::uint32_t>(
            one.startMs, std::numeric_limits<std::uint32_t>::max());
        one.mbPerSecond = plateau.Member("mbPerSecond").Rate();
        // A plateau may begin at the very byte where the one before it ended, or later. Only an
        // overlap is refused: after one that ends at 4096, a start of 4095 fails and 4096 passes.
        if (!read.reading.plateaus.empty() &&
            one.startBytes < read.reading.plateaus.back().endBytes)
            plateau.Member("startBytes").Fail("is before the end of the plateau before it");
        read.reading.plateaus.push_back(one);
    }
    // Three plateaus have two places between them, so a third fall is refused. No falls at all are
    // fine for any number of plateaus, including none, which is why the count is first compared
    // with 0.
    const Reader falls = part.Member("falls");
    // A fall is where one plateau ends in the next.
    if (falls.Count() > 0 && falls.Count() >= read.reading.plateaus.size())
        falls.Fail("are more than the plateaus have places between them");
    for (std::size_t i = 0; i < falls.Count(); ++i) {
        const Reader fall = falls.Element(i);
        fall.Fields({"atBytes", "atMs", "fromMBPerSecond", "toMBPerSecond"});
        CurveFall one;
        one.atBytes = fall.Member("atBytes").WholeWithin<std::uint64_t>(0, read.plannedBytes);
        one.atMs = fall.Member("atMs").Whole<std::uint32_t>();
        one.fromMBPerSecond = fall.Member("fromMBPerSecond").Rate();
        one.toMBPerSecond = fall.Member("toMBPerSecond").Rate();
        // Equal rates are refused as well: a fall has to end lower than it began.
        if (one.toMBPerSecond >= one.fromMBPerSecond)
            fall.Member("toMBPerSecond").Fail("is no lower than fromMBPerSecond: not a fall");
        // Falls stand in the order of their bytes, and two at the same byte are allowed.
        if (!read.reading.falls.empty() && one.atBytes < read.reading.falls.back().atBytes)
            fall.Member("atBytes").Fail("is before the fall before it");
        read.reading.falls.push_back(one);
    }
    const Reader stalls = part.Member("stalls");
    for (std::size_t i = 0; i < stalls.Count(); ++i) {
        const Reader stall = stalls.Element(i);
        stall.Fields({"atBytes", "startMs", "lengthMs"});
        // The position is bounded by the plan, while start and length need only fit 32 bits of ms.
        read.reading.stalls.push_back(
            {stall.Member("atBytes").WholeWithin<std::uint64_t>(0, read.plannedBytes),
             stall.Member("startMs").Whole<std::uint32_t>(),
             stall.Member("lengthMs").Whole<std::uint32_t>()});
    }
    // The sentence is written even when the curve shows no falls or stalls, so an empty one is no
    // record of this kind.
    read.sentence = part.Member("sentence").Text();
    if (read.sentence.empty()) part.Member("sentence").Fail("is empty");
    return read;
}

// A sustained record's one run: its write, of no more bytes than the write planned.
MeasuredRun ReadSustainedRun(const Reader& runs, const RecordSettings& settings, int schema,
                             std::uint64_t plannedBytes) {
    // The check comes before Element(0), which needs at least one run to take.
    if (runs.Count() != 1) runs.Fail("of a sustained record is not its one write");
    const Reader run = runs.Element(0);
    run.Fields({"complete", "phases"});
    // A complete run is more than a write, so a sustained record's flag is false even when its
    // write reached the end. SustainedFacts::end tells how the write itself ended.
    if (run.Member("complete").Flag()) run.Member("complete").Fail("is true for a lone write");
    const Reader phases = run.Member("phases");
    if (phases.Count() != 1) phases.Fail("of a sustained record is not its one write");
    // Timed lifts the limit taken from the settings, since a sustained write is not tied to the
    // size of the test file. The two checks on bytes below put the planned amount in its place.
    PhaseRecord write = ReadPhase(phases.Element(0), settings, schema, true);
    if (write.phase != TimedPhase::Write)
        phases.Element(0).Member("phase").Fail("is not the write a sustained record holds");
    if (write.bytes > plannedBytes)
        phases.Element(0).Member("bytes").Fail("is more than the write planned");
    // The path is walked again from the phase only to name the sample at fault, as in
    // "runs[0].phases[0].samples[3].bytes".
    for (std::size_t i = 0; i < write.samples.size(); ++i)
        if (write.samples[i].bytes > plannedBytes)
            phases.Element(0).Member("samples").Element(i).Member("bytes").Fail(
                "is more than the write planned");
    MeasuredRun read;
    read.phases.push_back(std::move(write));
    return read;
}

// Reads in an order the checks depend on: the kind before the field list, the settings before the
// runs, the sustained facts before the sustained run. Moving one of these up would check it
// against values not yet read.
RunRecord ReadRecord(const Reader& document, int schema) {
    if (schema == 1)
        document.Fields({"schema", "version", "startedAt", "endedAt", "hostName", "osName",
                         "kernelRelease", "settings", "folder", "storage", "runs", "median"});
    RunRecord record;
    // Keeps the schema the file was written in, so that a user of the record can tell what an
    // older one could not hold.
    record.schema = schema;
    // Schema 1 has no "kind" and its field list refuses one, so there the kind stays what
    // RunRecord starts with.
    if (schema >= 2) record.kind = document.Member("kind").Named(RecordKindFromKey);
    if (schema >= 2 && record.kind == RecordKind::Profile)
        document.Fields({"schema", "kind", "version", "startedAt", "endedAt", "hostName", "osName",
                         "kernelRelease", "settings", "folder", "storage", "runs", "median",
                         "figures"});
    else if (schema >= 2 && record.kind == RecordKind::Sustained)
        document.Fields({"schema", "kind", "version", "startedAt", "endedAt", "hostName", "osName",
                         "kernelRelease", "settings", "folder", "storage", "runs", "median",
                         "sustained"});
    else if (schema >= 2)
        document.Fields({"schema", "kind", "version", "startedAt", "endedAt", "hostName", "osName",
                         "kernelRelease", "settings", "folder", "storage", "runs", "median"});
    record.version = document.Member("version").Text();
    record.startedAt = UtcTime(document.Member("startedAt"));
    record.endedAt = UtcTime(document.Member("endedAt"));
    record.hostName = document.Member("hostName").Text();
    record.osName = document.Member("osName").Text();
    record.kernelRelease = document.Member("kernelRelease").Text();
    record.settings = ReadSettings(document.Member("settings"), schema, record.kind);
    record.storage = ReadStorage(document.Member("folder"), document.Member("storage"));
    const Reader runs = document.Member("runs");
    // Fewer runs than asked for are accepted, even none, as for a measurement that was stopped.
    // More cannot come from these settings.
    if (runs.Count() > static_cast<std::size_t>(record.settings.runs))
        runs.Fail("holds more runs than settings.runs asked for");
    if (record.kind == RecordKind::Sustained) {
        record.sustained = ReadSustained(document.Member("sustained"));
        record.runs.push_back(
            ReadSustainedRun(runs, record.settings, schema, record.sustained->plannedBytes));
    } else {
        for (std::size_t i = 0; i < runs.Count(); ++i)
            record.runs.push_back(ReadRun(runs.Element(i), record.settings, schema));
    }
    // The medians are worked out again from the runs; they are only checked for their form.
    CheckMedian(document.Member("median"));
    // The runs of a profile were read above like those of any other kind; its figures come on top
    // of them, in the order of the file.
    if (record.kind == RecordKind::Profile) {
        const Reader figures = document.Member("figures");
        for (std::size_t i = 0; i < figures.Count(); ++i)
            record.figures.push_back(ReadFigure(figures.Element(i), record.settings, schema));
    }
    return record;
}

// Every earlier schema stays readable: a record's shape is a promise.
bool ReadableSchema(std::int64_t schema) {
    return schema >= RunRecord::kOldestSchema && schema <= RunRecord::kSchema;
}

// Words for the refusal message: "1" when the newest schema is 1, "1 and 2" for 2, "1 to 3" for 3.
// The 1 is spelled out here and has to move along with kOldestSchema.
std::string ReadableSchemasText() {
    if (RunRecord::kSchema == 1) return "1";
    return (RunRecord::kSchema == 2 ? "1 and " : "1 to ") + std::to_string(RunRecord::kSchema);
}

// What records of every kind hold.
Json RecordJsonOfEveryKind(const RunRecord& record) {
    Json runs = Json::array();
    for (const MeasuredRun& run : record.runs) {
        Json phases = Json::array();
        for (const PhaseRecord& phase : run.phases)
            phases.push_back(PhaseJson(phase));
        // "complete" is worked out from the phases at the moment of writing, and ReadRun repeats
        // the same test, so the two agree.
        runs.push_back({{"complete", run.Complete()}, {"phases", phases}});
    }
    Json median = Json::object();
    // The median is derived from the runs here and not taken from a field. The names PhaseName
    // gives must stay "write", "read" and "random", the keys CheckMedian demands.
    for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random})
        median[PhaseName(phase)] = Decimal(MedianMBPerSecond(record, phase), kMedianDecimals);
    const StorageIdentity& storage = record.storage;
    // The schema written is the newest, not record.schema, because every field below has the
    // newest shape. A record loaded from an older file therefore changes its schema when it is
    // written again, with null where the old file had nothing.
    Json document = {{"schema", RunRecord::kSchema},
                     {"kind", RecordKindKey(record.kind)},
                     {"version", record.version},
                     {"startedAt", record.startedAt},
                     {"endedAt", record.endedAt},
                     {"hostName", record.hostName},
                     {"osName", record.osName},
                     {"kernelRelease", record.kernelRelease},
                     {"settings", SettingsJson(record.settings)},
                     {"folder",
                      {{"path", storage.path},
                       {"fileSystemType", storage.fileSystemType},
                       {"mountPoint", storage.mountPoint},
                       {"mountOptions", storage.mountOptions}}},
                     {"storage", StorageJson(storage)},
                     {"runs", runs},
                     {"median", median}};
    // A record of kind Sustained needs its facts set before it is written: ReadRecord demands the
    // "sustained" key for that kind and refuses it for the others.
    if (record.kind == RecordKind::Sustained && record.sustained)
        document["sustained"] = SustainedJson(*record.sustained);
    return document;
}

} // namespace

// Keys keep the order in which they are added, as ordered_json does not sort them. The additions
// to "settings" therefore stand after its common keys, and "figures" comes last.
nlohmann::ordered_json RecordToJson(const RunRecord& record) {
    Json document = RecordJsonOfEveryKind(record);
    // Only for a profile: ReadSettings refuses the key in a record of another kind.
    if (record.kind == RecordKind::Profile)
        document["settings"]["figureMs"] = record.settings.figureMs;
    // The caller sets requestedDepth only where it differs from the depth that ran, as
    // ReadSettings refuses a record where the two are equal.
    if (record.settings.requestedDepth)
        document["settings"]["requestedDepth"] = DepthJson(*record.settings.requestedDepth);
    if (record.kind == RecordKind::Profile) {
        Json figures = Json::array();
        for (const ProfileFigureRecord& figure : record.figures)
            figures.push_back(FigureJson(figure));
        document["figures"] = figures;
    }
    return document;
}

// Returns the record, or an empty optional with the reason in *error. The error pointer may be
// null, and on success the text it points to is left untouched.
std::optional<RunRecord> RecordFromJson(const nlohmann::json& document, std::string* error) {
    try {
        if (!document.is_object()) throw Malformed("the document is not a JSON object");
        const auto schema = document.find("schema");
        if (schema == document.end())
            throw Malformed("the document has no \"schema\" number, which every record has");
        // The kind is tested first, so a text, a fraction or a negative number never reaches the
        // conversion and gets the message that quotes it. A number of 2^63 or more turns negative
        // in std::int64_t and falls below the oldest schema.
        if (!schema->is_number_unsigned() || !ReadableSchema(schema->get<std::int64_t>())) {
            // A hostile file's "schema" may be anything, of any length: it is quoted short.
            constexpr std::size_t kQuotedChars = 24;
            // The value is quoted as JSON, so the text "2" keeps its quotation marks and can be
            // told from the number 2. A value of 30 bytes shows its first 24 and then "...".
            std::string quoted = schema->dump();
            if (quoted.size() > kQuotedChars) quoted = quoted.substr(0, kQuotedChars) + "...";
            throw Malformed("the document is of schema " + quoted + "; this program reads schema " +
                            ReadableSchemasText());
        }
        // The cast to int loses nothing, as ReadableSchema has bounded the number. The empty path
        // marks the root, so the paths of its members start with their own names.
        return ReadRecord(Reader(document, ""), static_cast<int>(schema->get<std::int64_t>()));
    } catch (const Malformed& fault) {
        // The three handlers catch unrelated types, so none hides another. Malformed comes from
        // the checks above and already names the place of the fault.
        if (error) *error = fault.what();
    } catch (const nlohmann::json::exception&) {
        // The reader checks each value's kind before it takes it, so this is a fault it missed;
        // the parser's own text would mean nothing to the file's reader.
        if (error) *error = "the document holds a value of a kind no record has there";
    } catch (const std::invalid_argument& fault) {
        if (error) *error = fault.what();
    }
    // Reached only after a fault. What had been read until then is gone with the throw, so a
    // caller never gets half a record.
    return std::nullopt;
}
