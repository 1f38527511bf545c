#pragma once
// What varnel-cli prints under each phase's result line: what the device moved during it.

#include "engine/phase_outcome.h"
#include "engine/run_record.h"

#include <cstdint>
#include <string>

// "device moved 20 MB (100%)", or "device: none (tmpfs)" for a folder on no block device. Empty
// after a phase that did not complete.
// A phase at depth adds the depth the device saw: "device moved 20 MB (100%), queue depth 7.9".
// A device that moved more than the phase's bytes with blocks that end inside its sectors says
// why: "device moved 31 MB (153%), more than the phase's: read-modify-write of partial sectors".
std::string DeviceLine(const StorageIdentity& storage, const PhaseRecord& phase,
                       std::int64_t blockSizeBytes);

// "Note: the io_uring engine ran the phases, 32 in flight on each of 2 threads.", or why the
// threads ran them instead; a profile says "the figures", whose depths its table names.
std::string EngineNote(const PhaseOutcome& outcome, const std::string& moved = "the phases",
                       bool withDepth = true);
