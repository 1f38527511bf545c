#pragma once
// One io_uring ring through liburing, for one thread of a phase at depth: operations at stated
// positions go in, their results come out tagged. The file and the transfer buffers are
// registered with the kernel where it takes them (fewer look-ups and page pins per operation);
// where it does not, the same operations run unregistered.

#include "platform/win_types.h"

#include <cstdint>
#include <memory>
#include <vector>

struct UringCompletion {
    std::uint64_t tag = 0;
    int result = 0; // bytes moved, or minus the system's error number
};

// The methods are virtual so that a test can stand between an issuer and the kernel (refuse a
// submission, watch what is in flight); the issuer's own ring is this class as it is.
class UringQueue {
public:
    // The tag of CancelAll's own request: its completion is no transfer.
    static constexpr std::uint64_t kCancelTag = ~std::uint64_t{0};

    UringQueue();
    virtual ~UringQueue();
    UringQueue(const UringQueue&) = delete;
    UringQueue& operator=(const UringQueue&) = delete;

    // Sets up a ring for `entries` operations in flight on the descriptor; the buffers (each of
    // bufferBytes) are those the operations will name by index. Returns 0, or the system's reason
    // why the ring cannot be had (io_uring disabled by sysctl, a seccomp filter, an old kernel).
    virtual DWORD Open(unsigned entries, int fd, const std::vector<void*>& buffers,
                       std::uint32_t bufferBytes);

    // Queue an operation on buffer `bufferIndex`; false when the submission queue is full.
    virtual bool QueueRead(unsigned bufferIndex, std::uint32_t bytes, std::uint64_t offsetBytes,
                           std::uint64_t tag);
    virtual bool QueueWrite(unsigned bufferIndex, std::uint32_t bytes, std::uint64_t offsetBytes,
                            std::uint64_t tag);
    // Hands what is queued to the kernel and, when waitFor > 0, waits until that many have
    // completed; with 0 it also has the kernel post what has completed meanwhile, so that Reap
    // sees it at once. Returns the number submitted or minus the error number.
    virtual int Submit(unsigned waitFor);
    // Takes the completions that are ready (at most `capacity`); when none is and wait is set,
    // waits up to timeoutMs for one. Returns the number taken or minus the error number
    // (-ETIME when the wait ran out).
    virtual int Reap(UringCompletion* out, unsigned capacity, bool wait, unsigned timeoutMs);
    // Asks the kernel to cancel every operation still in flight; their completions still come.
    // Returns what Submit returned for the request, or -EBUSY when no entry could be had.
    virtual int CancelAll();
    // Operations queued but not yet handed to the kernel: it holds none of their buffers.
    virtual unsigned Unsubmitted() const;

    bool FileRegistered() const;
    bool BuffersRegistered() const;

private:
    struct Ring;
    std::unique_ptr<Ring> ring_;
};

// Whether this process may set up a ring at all; 0, or the system's reason.
DWORD ProbeUring();
