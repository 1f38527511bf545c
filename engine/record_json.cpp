#include "engine/record_json.h"

#include "engine/decimal_text.h"
#include "engine/record_median.h"
#include "engine/record_names.h"

#include <stdexcept>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// The decimals of each figure: the result lines print MB/s with one; a median of two such
// figures needs two.
constexpr int kRateDecimals = 1;
constexpr int kMedianDecimals = 2;

Json Decimal(const std::optional<double>& value, int decimals) {
    return value ? Json(RoundedDecimal(*value, decimals)) : Json();
}

Json TextOrNull(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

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

// Microseconds to the hundredth: below the histogram's error at any latency it reports.
constexpr int kLatencyDecimals = 2;
constexpr int kQueueDepthDecimals = 2;

Json LatencyJson(const std::optional<LatencySummary>& latency) {
    if (!latency) return Json();
    return {{"count", latency->count},
            {"meanUs", RoundedDecimal(latency->meanUs, kLatencyDecimals)},
            {"p50Us", RoundedDecimal(latency->p50Us, kLatencyDecimals)},
            {"p90Us", RoundedDecimal(latency->p90Us, kLatencyDecimals)},
            {"p99Us", RoundedDecimal(latency->p99Us, kLatencyDecimals)},
            {"p999Us", RoundedDecimal(latency->p999Us, kLatencyDecimals)},
            {"p9999Us", RoundedDecimal(latency->p9999Us, kLatencyDecimals)},
            {"maxUs", RoundedDecimal(latency->maxUs, kLatencyDecimals)}};
}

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
    Json layers = Json::array();
    for (const LayerIdentity& layer : storage.layers)
        layers.push_back({{"name", layer.name}, {"kind", layer.kind}, {"label", layer.label}});
    Json disks = Json::array();
    for (const DiskIdentity& disk : storage.disks)
        disks.push_back(DiskJson(disk));
    return {{"device", TextOrNull(storage.device)}, {"layers", layers}, {"disks", disks}};
}

Json PhaseJson(const PhaseRecord& phase) {
    Json samples = Json::array();
    for (const PhaseSample& sample : phase.samples)
        samples.push_back({{"elapsedMs", sample.elapsedMs}, {"bytes", sample.bytes}});
    const char* failure = FailureKey(phase.end);
    return {{"phase", PhaseName(phase.phase)},
            {"outcome", PhaseEndKey(phase.end)},
            {"failedAt", failure ? Json(failure) : Json()},
            {"bytes", phase.bytes},
            {"elapsedMs", phase.elapsedMs},
            {"mbPerSecond", Decimal(phase.mbPerSecond, kRateDecimals)},
            {"operationsPerSecond", Decimal(phase.operationsPerSecond, kRateDecimals)},
            {"microsecondsPerOperation", Decimal(phase.microsecondsPerOperation, kRateDecimals)},
            {"deviceBytes", phase.deviceBytes ? Json(*phase.deviceBytes) : Json()},
            {"verdict", phase.verdict ? Json(VerdictName(*phase.verdict)) : Json()},
            {"verdictText", phase.verdictText},
            {"line", phase.line},
            {"error", phase.error},
            {"samples", samples},
            {"latency", LatencyJson(phase.latency)},
            {"deviceQueueDepth", Decimal(phase.deviceQueueDepth, kQueueDepthDecimals)}};
}

// A reader that stops at the first fault, naming where it is: "runs[0].phases[2].bytes".
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    Reader(const nlohmann::json& value, std::string where)
        : value_(value), where_(std::move(where)) {}

    Reader Member(const char* key) const {
        if (!value_.is_object()) Fail("is not an object");
        const auto found = value_.find(key);
        const std::string path = where_.empty() ? key : where_ + "." + key;
        if (found == value_.end()) throw Malformed(path + " is missing");
        return Reader(*found, path);
    }

    Reader Element(std::size_t index) const {
        return Reader(value_.at(index), where_ + "[" + std::to_string(index) + "]");
    }

    std::size_t Count() const {
        if (!value_.is_array()) Fail("is not an array");
        return value_.size();
    }

    bool IsNull() const { return value_.is_null(); }

    std::string Text() const {
        if (!value_.is_string()) Fail("is not a string");
        return value_.get<std::string>();
    }

    std::string TextOrEmpty() const { return IsNull() ? std::string() : Text(); }

    bool Flag() const {
        if (!value_.is_boolean()) Fail("is not true or false");
        return value_.get<bool>();
    }

    template <typename Integer> Integer Whole() const {
        if (!value_.is_number_integer()) Fail("is not a whole number");
        const bool fits = value_.is_number_unsigned()
                              ? std::in_range<Integer>(value_.get<std::uint64_t>())
                              : std::in_range<Integer>(value_.get<std::int64_t>());
        if (!fits) Fail("is out of range");
        return value_.is_number_unsigned() ? static_cast<Integer>(value_.get<std::uint64_t>())
                                           : static_cast<Integer>(value_.get<std::int64_t>());
    }

    template <typename Integer> std::optional<Integer> WholeOrNull() const {
        if (IsNull()) return std::nullopt;
        return Whole<Integer>();
    }

    std::optional<double> NumberOrNull() const {
        if (IsNull()) return std::nullopt;
        if (!value_.is_number()) Fail("is not a number");
        return value_.get<double>();
    }

    template <typename Value> Value Named(std::optional<Value> (*parse)(const std::string&)) const {
        const std::string text = Text();
        const std::optional<Value> value = parse(text);
        if (!value) Fail("has an unknown value \"" + text + "\"");
        return *value;
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw Malformed((where_.empty() ? std::string("the document") : where_) + " " + reason);
    }

private:
    const nlohmann::json& value_;
    std::string where_;
};

RecordSettings ReadSettings(const Reader& settings, int schema) {
    RecordSettings read;
    if (schema >= 2) {
        read.depth.depth = settings.Member("depth").Whole<std::int32_t>();
        read.depth.threads = settings.Member("threads").Whole<std::int32_t>();
        read.engine = settings.Member("engine").Named(IoEngineFromName);
    }
    read.sizeMB = settings.Member("sizeMB").Whole<std::int32_t>();
    read.blockKB = settings.Member("blockKB").Whole<std::int32_t>();
    read.cacheMode = settings.Member("cache").Named(CacheModeFromKey);
    read.flush = settings.Member("flush").Flag();
    read.optimise = settings.Member("optimize").Flag();
    read.randomReadWrite = settings.Member("random").Named(RandomReadWriteFromKey);
    read.runs = settings.Member("runs").Whole<int>();
    return read;
}

DiskIdentity ReadDisk(const Reader& disk) {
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
    if (!link.IsNull())
        read.link = LinkRate{link.Member("text").Text(),
                             link.Member("bitsPerSecond").Whole<std::uint64_t>()};
    read.backingFile = disk.Member("backingFile").Text();
    return read;
}

StorageIdentity ReadStorage(const Reader& folder, const Reader& storage) {
    StorageIdentity read;
    read.path = folder.Member("path").Text();
    read.fileSystemType = folder.Member("fileSystemType").Text();
    read.mountPoint = folder.Member("mountPoint").Text();
    read.mountOptions = folder.Member("mountOptions").Text();
    read.device = storage.Member("device").TextOrEmpty();
    const Reader layers = storage.Member("layers");
    for (std::size_t i = 0; i < layers.Count(); ++i) {
        const Reader layer = layers.Element(i);
        read.layers.push_back({layer.Member("name").Text(), layer.Member("kind").Text(),
                               layer.Member("label").Text()});
    }
    const Reader disks = storage.Member("disks");
    for (std::size_t i = 0; i < disks.Count(); ++i)
        read.disks.push_back(ReadDisk(disks.Element(i)));
    return read;
}

LatencySummary ReadLatency(const Reader& latency) {
    LatencySummary read;
    read.count = latency.Member("count").Whole<std::uint64_t>();
    const auto figure = [&latency](const char* key) {
        const std::optional<double> value = latency.Member(key).NumberOrNull();
        if (!value) latency.Member(key).Fail("is not a number");
        return *value;
    };
    read.meanUs = figure("meanUs");
    read.p50Us = figure("p50Us");
    read.p90Us = figure("p90Us");
    read.p99Us = figure("p99Us");
    read.p999Us = figure("p999Us");
    read.p9999Us = figure("p9999Us");
    read.maxUs = figure("maxUs");
    return read;
}

PhaseRecord ReadPhase(const Reader& phase, int schema) {
    PhaseRecord read;
    read.phase = phase.Member("phase").Named(PhaseFromKey);
    const std::string outcome = phase.Member("outcome").Text();
    const std::string failure = phase.Member("failedAt").TextOrEmpty();
    const std::optional<PhaseEnd> end = PhaseEndFromKeys(outcome, failure);
    if (!end)
        phase.Member("outcome").Fail("\"" + outcome + "\" with failedAt \"" + failure +
                                     "\" is not an outcome");
    read.end = *end;
    read.bytes = phase.Member("bytes").Whole<std::uint64_t>();
    read.elapsedMs = phase.Member("elapsedMs").Whole<std::uint32_t>();
    read.mbPerSecond = phase.Member("mbPerSecond").NumberOrNull();
    read.operationsPerSecond = phase.Member("operationsPerSecond").NumberOrNull();
    read.microsecondsPerOperation = phase.Member("microsecondsPerOperation").NumberOrNull();
    read.deviceBytes = phase.Member("deviceBytes").WholeOrNull<std::uint64_t>();
    const Reader verdict = phase.Member("verdict");
    if (!verdict.IsNull()) read.verdict = verdict.Named(VerdictFromName);
    read.verdictText = phase.Member("verdictText").Text();
    read.line = phase.Member("line").Text();
    read.error = phase.Member("error").Text();
    const Reader samples = phase.Member("samples");
    for (std::size_t i = 0; i < samples.Count(); ++i) {
        const Reader sample = samples.Element(i);
        read.samples.push_back({sample.Member("elapsedMs").Whole<std::uint32_t>(),
                                sample.Member("bytes").Whole<std::uint64_t>()});
    }
    if (schema >= 2) {
        const Reader latency = phase.Member("latency");
        if (!latency.IsNull()) read.latency = ReadLatency(latency);
        read.deviceQueueDepth = phase.Member("deviceQueueDepth").NumberOrNull();
    }
    return read;
}

RunRecord ReadRecord(const Reader& document, int schema) {
    RunRecord record;
    record.schema = schema;
    if (schema >= 2) record.kind = document.Member("kind").Named(RecordKindFromKey);
    record.version = document.Member("version").Text();
    record.startedAt = document.Member("startedAt").Text();
    record.endedAt = document.Member("endedAt").Text();
    record.hostName = document.Member("hostName").Text();
    record.osName = document.Member("osName").Text();
    record.kernelRelease = document.Member("kernelRelease").Text();
    record.settings = ReadSettings(document.Member("settings"), schema);
    record.storage = ReadStorage(document.Member("folder"), document.Member("storage"));
    const Reader runs = document.Member("runs");
    for (std::size_t i = 0; i < runs.Count(); ++i) {
        const Reader phases = runs.Element(i).Member("phases");
        MeasuredRun run;
        for (std::size_t j = 0; j < phases.Count(); ++j)
            run.phases.push_back(ReadPhase(phases.Element(j), schema));
        record.runs.push_back(std::move(run));
    }
    return record;
}

} // namespace

nlohmann::ordered_json RecordToJson(const RunRecord& record) {
    Json runs = Json::array();
    for (const MeasuredRun& run : record.runs) {
        Json phases = Json::array();
        for (const PhaseRecord& phase : run.phases)
            phases.push_back(PhaseJson(phase));
        runs.push_back({{"complete", run.Complete()}, {"phases", phases}});
    }
    Json median = Json::object();
    for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random})
        median[PhaseName(phase)] = Decimal(MedianMBPerSecond(record, phase), kMedianDecimals);
    const StorageIdentity& storage = record.storage;
    return {{"schema", RunRecord::kSchema},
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
}

std::optional<RunRecord> RecordFromJson(const nlohmann::json& document, std::string* error) {
    try {
        if (!document.is_object()) throw Malformed("the document is not a JSON object");
        const auto schema = document.find("schema");
        if (schema == document.end())
            throw Malformed("the document has no \"schema\" number: it is not a run record");
        if (!schema->is_number_integer() ||
            schema->get<std::int64_t>() < RunRecord::kOldestSchema ||
            schema->get<std::int64_t>() > RunRecord::kSchema)
            throw Malformed("the document is of schema " + schema->dump() +
                            "; this program reads schemas " +
                            std::to_string(RunRecord::kOldestSchema) + " to " +
                            std::to_string(RunRecord::kSchema));
        return ReadRecord(Reader(document, ""), static_cast<int>(schema->get<std::int64_t>()));
    } catch (const Malformed& fault) {
        if (error) *error = fault.what();
    } catch (const nlohmann::json::exception& fault) {
        if (error) *error = fault.what();
    }
    return std::nullopt;
}
