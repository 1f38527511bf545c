/*
 * Turns a record's enumerators and flags into words and reads those words back. Cache modes share
 * one table for both directions, and most other readers try each candidate value through its
 * writer, so a spelling stands in one place. PhaseEndFromKeys is the exception: it spells its
 * words out and must change together with PhaseEndKey and FailureKey. Matching is exact, case
 * included, and an unknown word gives nullopt.
 */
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

// A value with no row gives an empty string, which Find cannot turn back into a value, so a new
// CacheMode needs a row in kCacheModes.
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

// The value among values whose name, as nameOf gives it, is the key.
template <typename Value, std::size_t N>
std::optional<Value> Named(const Value (&values)[N], const char* (*nameOf)(Value),
                           const std::string& key) {
    for (Value value : values)
        if (key == nameOf(value)) return value;
    return std::nullopt;
}

// The reader walks this list alone: a verdict left out would still be written by VerdictName, but
// its word would come back as nullopt.
constexpr Verdict kVerdicts[] = {Verdict::Disk,   Verdict::Cache,          Verdict::Compressed,
                                 Verdict::Memory, Verdict::FasterThanLink, Verdict::Unknown};
constexpr Transport kTransports[] = {Transport::Nvme, Transport::Sata,   Transport::Usb,
                                     Transport::Mmc,  Transport::Virtio, Transport::Loop,
                                     Transport::Zram, Transport::Ram,    Transport::Unknown};

} // namespace

const char* CacheModeKey(CacheMode mode) {
    return NameOf(kCacheModes, mode);
}

std::optional<CacheMode> CacheModeFromKey(const std::string& key) {
    return Find(kCacheModes, key);
}

std::vector<std::string> CacheModeKeys() {
    std::vector<std::string> keys;
    for (const auto& [name, mode] : kCacheModes)
        keys.emplace_back(name);
    return keys;
}

const char* RandomModeKey(bool randomReadWrite) {
    return randomReadWrite ? "rw" : "read";
}

std::optional<bool> RandomReadWriteFromKey(const std::string& key) {
    // "rw" is compared with "read" for false, fails, and then matches for true.
    for (const bool readWrite : {false, true})
        if (key == RandomModeKey(readWrite)) return readWrite;
    return std::nullopt;
}

std::vector<std::string> RandomModeKeys() {
    return {RandomModeKey(false), RandomModeKey(true)};
}

const char* RandomModeText(bool randomReadWrite) {
    return randomReadWrite ? "read/write" : "read";
}

std::optional<TimedPhase> PhaseFromKey(const std::string& key) {
    return Named(kTimedPhases, &PhaseName, key);
}

// Both failures become "error", so this word alone does not restore the end; FailureKey supplies
// the half that tells them apart.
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
    // A null pointer, not an empty string: test it before building a std::string from the result.
    return nullptr;
}

// The failure word counts only when the outcome is "error": "done" with any failure word is still
// Done, while "error" with an unknown or empty one gives nullopt.
std::optional<PhaseEnd> PhaseEndFromKeys(const std::string& outcome, const std::string& failure) {
    if (outcome == "done") return PhaseEnd::Done;
    if (outcome == "aborted") return PhaseEnd::Aborted;
    if (outcome != "error") return std::nullopt;
    if (failure == "open") return PhaseEnd::OpenFailed;
    if (failure == "transfer") return PhaseEnd::TransferFailed;
    return std::nullopt;
}

std::optional<Verdict> VerdictFromName(const std::string& name) {
    return Named(kVerdicts, &VerdictName, name);
}

std::optional<Transport> TransportFromKey(const std::string& key) {
    return Named(kTransports, &TransportName, key);
}

const char* FileSpaceKey(bool spaceAllocated) {
    return spaceAllocated ? "allocated" : "length only";
}

std::optional<bool> SpaceAllocatedFromKey(const std::string& key) {
    for (bool allocated : {true, false})
        if (key == FileSpaceKey(allocated)) return allocated;
    return std::nullopt;
}

const char* RecordKindKey(RecordKind kind) {
    switch (kind) {
    case RecordKind::Run:
        return "run";
    case RecordKind::Profile:
        return "profile";
    case RecordKind::Sustained:
        return "sustained";
    }
    // A value outside the enumerators is written as a plain run, where PhaseEndKey would give an
    // empty word.
    return "run";
}

std::optional<RecordKind> RecordKindFromKey(const std::string& key) {
    for (RecordKind kind : {RecordKind::Run, RecordKind::Profile, RecordKind::Sustained})
        if (key == RecordKindKey(kind)) return kind;
    return std::nullopt;
}
