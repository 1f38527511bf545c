#pragma once
// The request to stop a run: set by the window's Abort, a close request or a termination signal,
// seen by the running phase after its current block. Safe to set from a signal handler.

#include <atomic>

class StopRequest {
public:
    // cause: the signal number when a signal asked, kByUser otherwise.
    static constexpr int kByUser = -1;

    void Request(int cause = kByUser) { cause_.store(cause, std::memory_order_relaxed); }
    bool Requested() const { return cause_.load(std::memory_order_relaxed) != 0; }
    int Cause() const { return cause_.load(std::memory_order_relaxed); }
    void Clear() { cause_.store(0, std::memory_order_relaxed); }
    // For a signal handler that stores the signal number.
    std::atomic<int>& CauseStorage() { return cause_; }

private:
    std::atomic<int> cause_{0};
    static_assert(std::atomic<int>::is_always_lock_free);
};
