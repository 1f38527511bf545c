#include "engine/record_names.h"

#include <array>
#include <utility>

namespace {

template <typename Value, std::size_t N>
std::optional<Value> Find(const std::array<std::pair<const char*, Value>, N>& table,
                          const std::string& key) {
    for (const auto& [name, value] : table)
        if (key == name) return value;
    return std::nullopt;
}

template <typename Value, std::size_t N>
const char* NameOf(const std::array<std::pair<const char*, Value>, N>& table, Value value) {
    for (const auto& [name, entry] : table)
        if (entry == value) return name;
    return "";
}

constexpr std::array<std::pair<const char*, CacheMode>, 3> kCacheModes{{
    {"disabled", CacheMode::Disabled},
    {"enabled", CacheMode::Enabled},
    {"temp", CacheMode::Temp},
}};

constexpr std::array<std::pair<const char*, TimedPhase>, 3> kPhases{{
    {"write", TimedPhase::Write},
    {"read", TimedPhase::Read},
    {"random", TimedPhase::Random},
}};

constexpr std::array<std::pair<const char*, Verdict>, 5> kVerdicts{{
    {"disk", Verdict::Disk},
    {"cache", Verdict::Cache},
    {"memory", Verdict::Memory},
    {"faster than the link", Verdict::FasterThanLink},
    {"unknown", Verdict::Unknown},
}};

constexpr std::array<std::pair<const char*, Transport>, 9> kTransports{{
    {"nvme", Transport::Nvme},
    {"sata", Transport::Sata},
    {"usb", Transport::Usb},
    {"mmc", Transport::Mmc},
    {"virtio", Transport::Virtio},
    {"loop", Transport::Loop},
    {"zram", Transport::Zram},
    {"ram", Transport::Ram},
    {"unknown", Transport::Unknown},
}};

} // namespace

const char* CacheModeKey(CacheMode mode) {
    return NameOf(kCacheModes, mode);
}

std::optional<CacheMode> CacheModeFromKey(const std::string& key) {
    return Find(kCacheModes, key);
}

const char* RandomModeKey(bool randomReadWrite) {
    return randomReadWrite ? "rw" : "read";
}

std::optional<bool> RandomReadWriteFromKey(const std::string& key) {
    if (key == "rw") return true;
    if (key == "read") return false;
    return std::nullopt;
}

std::optional<TimedPhase> PhaseFromKey(const std::string& key) {
    return Find(kPhases, key);
}

const char* PhaseEndKey(PhaseEnd end) {
    switch (end) {
    case PhaseEnd::Done:
        return "done";
    case PhaseEnd::Aborted:
        return "aborted";
    case PhaseEnd::OpenFailed:
    case PhaseEnd::TransferFailed:
        return "error";
    }
    return "";
}

const char* FailureKey(PhaseEnd end) {
    if (end == PhaseEnd::OpenFailed) return "open";
    if (end == PhaseEnd::TransferFailed) return "transfer";
    return nullptr;
}

std::optional<PhaseEnd> PhaseEndFromKeys(const std::string& outcome, const std::string& failure) {
    if (outcome == "done") return PhaseEnd::Done;
    if (outcome == "aborted") return PhaseEnd::Aborted;
    if (outcome != "error") return std::nullopt;
    if (failure == "open") return PhaseEnd::OpenFailed;
    if (failure == "transfer") return PhaseEnd::TransferFailed;
    return std::nullopt;
}

std::optional<Verdict> VerdictFromName(const std::string& name) {
    return Find(kVerdicts, name);
}

const char* TransportKey(Transport transport) {
    return NameOf(kTransports, transport);
}

std::optional<Transport> TransportFromKey(const std::string& key) {
    return Find(kTransports, key);
}
