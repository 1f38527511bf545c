#pragma once
// What varnel-cli prints under each phase's result line: what the device moved during it.

#include "engine/run_record.h"

#include <string>

// "device moved 20 MB (100%)", or "device: none (tmpfs)" for a folder on no block device. Empty
// after a phase that did not complete.
std::string DeviceLine(const StorageIdentity& storage, const PhaseRecord& phase);
