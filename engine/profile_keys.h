#pragma once
// The words a profile record names its figures with, each way. Apart from the figure's record so
// that the record's reader needs nothing of the window's text functions.

#include "engine/depth_phase.h"

#include <optional>
#include <string>

const char* AccessKey(AccessPattern access); // "sequential", "random"
std::optional<AccessPattern> AccessFromKey(const std::string& key);
const char* TransferKey(TransferKind transfer); // "read", "write", "rw"
std::optional<TransferKind> TransferFromKey(const std::string& key);
