#pragma once
// How many operations a phase keeps in flight, and on how many threads; and the engine that
// carried them. Depth 1 on one thread is the classic run: the one timed loop of the window.

#include <cstdint>
#include <optional>
#include <string>

constexpr std::int32_t kMaxDepth = 1024;
constexpr std::int32_t kMaxThreads = 64;
// The threads engine runs one synchronous operation per thread and at most this many threads:
// beyond depth x threads of them it runs fewer in flight on each.
constexpr std::int32_t kMostEngineThreads = 1024;

struct DepthSettings {
    std::int32_t depth = 1;   // operations in flight on each thread, 1..kMaxDepth
    std::int32_t threads = 1; // 1..kMaxThreads

    bool Classic() const { return depth == 1 && threads == 1; }
    bool operator==(const DepthSettings&) const = default;
};

enum class IoEngine {
    Classic, // the one-at-a-time loop on the caller's thread
    IoUring, // a ring per thread, depth operations in flight on each
    Threads, // depth x threads threads with one synchronous operation each
};

// "classic", "io_uring", "threads": the record's words and varnel-cli's note.
const char* IoEngineName(IoEngine engine);
std::optional<IoEngine> IoEngineFromName(const std::string& name);
