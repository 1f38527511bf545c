// One ring per slice: the slice's operations in order, depth of them in flight, each timed from
// the moment it is handed to the kernel to the moment its completion is taken.
#include "engine/depth_work.h"
#include "platform/monotonic_clock.h"
#include "platform/positional_io.h"
#include "platform/uring_queue.h"

#include <cerrno>
#include <vector>

namespace {

struct InFlight {
    std::uint64_t submittedNs = 0;
    std::uint64_t offsetBytes = 0;
    unsigned bufferIndex = 0;
    bool writing = false;
};

void Queue(UringQueue& queue, const InFlight& operation, std::uint32_t bytes, unsigned slot) {
    if (operation.writing)
        queue.QueueWrite(operation.bufferIndex, bytes, operation.offsetBytes, slot);
    else
        queue.QueueRead(operation.bufferIndex, bytes, operation.offsetBytes, slot);
}

} // namespace

void RunUringIssuer(DepthWork& work, unsigned sliceIndex) {
    DepthSlice& slice = work.Slice(sliceIndex);
    IssuerTally& tally = work.Tally(sliceIndex);
    const auto depth = static_cast<unsigned>(work.job.depth.depth);
    const std::uint32_t blockBytes = work.blockBytes;

    // The read buffers by index, then the one block every write sends.
    std::vector<void*> buffers(slice.readBuffers.begin(), slice.readBuffers.end());
    const auto readBufferCount = static_cast<unsigned>(buffers.size());
    const unsigned writeIndex = readBufferCount;
    if (work.job.transfer != TransferKind::Read)
        buffers.push_back(const_cast<char*>(work.job.writeData)); // the kernel only reads it

    UringQueue queue;
    if (const DWORD error = queue.Open(depth, DescriptorOf(work.file), buffers, blockBytes)) {
        work.Fail(error, false);
        return;
    }
    PositionSource positions(work.job, slice, work.job.seed * 1000003u + sliceIndex);
    std::vector<InFlight> slots(depth);
    std::vector<unsigned> freeSlots;
    freeSlots.reserve(depth);
    for (unsigned i = depth; i-- > 0;)
        freeSlots.push_back(i);
    UringCompletion completions[64];
    unsigned inFlight = 0;
    bool cancelled = false;
    std::uint64_t operations = 0;
    std::uint64_t bytes = 0;
    std::uint64_t nowNs = MonotonicNs();

    // Leaving the ring waits for what is in flight; the phase ends with the reason.
    const auto refused = [&work](int submitted) {
        if (submitted >= 0 || submitted == -EAGAIN || submitted == -EBUSY) return false;
        work.Fail(static_cast<DWORD>(-submitted), false);
        return true;
    };

    for (;;) {
        std::uint64_t operation = 0;
        while (inFlight < depth && !work.ShouldHalt(nowNs) && DepthWork::Claim(slice, &operation)) {
            const unsigned slot = freeSlots.back();
            freeSlots.pop_back();
            const bool writing = work.IsWrite(operation);
            nowNs = MonotonicNs();
            slots[slot] = {nowNs, positions.BlockOf(operation) * blockBytes,
                           writing ? writeIndex : slot % readBufferCount, writing};
            Queue(queue, slots[slot], blockBytes, slot);
            // Each operation goes to the kernel as soon as it is ready, one call each as fio
            // does: the device starts on it at once rather than on a whole batch later (a fifth
            // more random reads a second at depth 32 on a virtual disk).
            if (refused(queue.Submit(0))) return;
            ++inFlight;
        }
        if (inFlight == 0) break;
        // A stop asks the kernel to drop what it has not started; what it has completes.
        if (work.StopRequested() && !cancelled) {
            queue.CancelAll();
            cancelled = true;
        }
        // Waits for a completion (and hands over any operation queued again below).
        if (refused(queue.Submit(1))) return;
        const int ready = queue.Reap(completions, 64, true, 100);
        nowNs = MonotonicNs();
        for (int i = 0; i < ready; ++i) {
            const UringCompletion& done = completions[i];
            if (done.tag == UringQueue::kCancelTag) continue;
            const auto slot = static_cast<unsigned>(done.tag);
            // Where the device cannot take an operation without waiting, the kernel hands it
            // back rather than queue it: it goes again, its time running on from the first try.
            const bool halted = work.ShouldHalt(0); // a failure or a stop, not the duration
            if (done.result == -EAGAIN && !halted) {
                Queue(queue, slots[slot], blockBytes, slot);
                continue;
            }
            --inFlight;
            freeSlots.push_back(slot);
            // Handed back or cancelled once the phase is stopping: not done, and no failure.
            if ((done.result == -EAGAIN || done.result == -ECANCELED) && halted) continue;
            if (done.result != static_cast<int>(blockBytes)) {
                // A short transfer (a full disk, a file cut short) measured nothing.
                work.Fail(done.result < 0 ? static_cast<DWORD>(-done.result) : 0,
                          slots[slot].writing);
                continue;
            }
            tally.latency.Add(nowNs - slots[slot].submittedNs);
            ++operations;
            bytes += blockBytes;
        }
        tally.operations.store(operations, std::memory_order_relaxed);
        tally.bytes.store(bytes, std::memory_order_relaxed);
    }
}
