#pragma once
// The words a run record is written in, one table each way: the JSON writes these names and
// its reader takes them back; the text and varnel-cli's compare show them.

#include "engine/phase_outcome.h"
#include "engine/run_plan.h"
#include "engine/run_record.h"

#include <optional>
#include <string>
#include <vector>

const char* CacheModeKey(CacheMode mode); // "disabled", "enabled", "temp"
std::optional<CacheMode> CacheModeFromKey(const std::string& key);
// Every cache mode's key, as the terminal's --cache takes them.
std::vector<std::string> CacheModeKeys();

const char* RandomModeKey(bool randomReadWrite); // "rw", "read"
std::optional<bool> RandomReadWriteFromKey(const std::string& key);
// Both random modes' keys, as the terminal's --random takes them: "read", "rw".
std::vector<std::string> RandomModeKeys();
// The random mode as the messages, the text and compare say it: "read/write", "read".
const char* RandomModeText(bool randomReadWrite);

std::optional<TimedPhase> PhaseFromKey(const std::string& key); // PhaseName's words back

const char* PhaseEndKey(PhaseEnd end); // "done", "aborted", "error" (both failures)
// Where a failed phase failed: "open" or "transfer"; nullptr for a phase that did not fail.
const char* FailureKey(PhaseEnd end);
// The end from an outcome word and, for "error", the failure's word.
std::optional<PhaseEnd> PhaseEndFromKeys(const std::string& outcome, const std::string& failure);

std::optional<Verdict> VerdictFromName(const std::string& name); // VerdictName's words back

// A write's file space: "allocated" before the timed writes, or "length only".
const char* FileSpaceKey(bool spaceAllocated);
std::optional<bool> SpaceAllocatedFromKey(const std::string& key);

const char* RecordKindKey(RecordKind kind); // "run", "profile", "sustained"
std::optional<RecordKind> RecordKindFromKey(const std::string& key);

std::optional<Transport> TransportFromKey(const std::string& key); // TransportName's words back
