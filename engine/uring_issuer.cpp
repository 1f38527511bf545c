// One ring per slice: the slice's operations in order, depth of them in flight, each timed from
// the moment it is handed to the kernel to the moment the thread learns of its completion. What
// the kernel has completed is taken before anything more is queued, so that no completion waits
// behind submissions; and the issuer leaves only when the kernel holds none of its buffers.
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

// A wait of the ring: short, so that a stop is seen within a fraction of a second even on a
// device that has stopped answering.
constexpr unsigned kWaitMs = 50;
constexpr unsigned kBatch = 64;

// A submission the kernel did not take for good: the phase ends with its reason. Busy rings keep
// what is queued and take it at the next call.
bool Refused(int submitted) {
    return submitted < 0 && submitted != -EAGAIN && submitted != -EBUSY;
}

class Issuer {
public:
    Issuer(DepthWork& work, unsigned sliceIndex, UringQueue& queue)
        : work_(work), slice_(work.Slice(sliceIndex)), tally_(work.Tally(sliceIndex)),
          queue_(queue), depth_(static_cast<unsigned>(work.job.depth.depth)),
          blockBytes_(work.blockBytes),
          positions_(work.job, slice_, work.job.seed * 1000003u + sliceIndex), slots_(depth_) {
        freeSlots_.reserve(depth_);
        for (unsigned i = depth_; i-- > 0;)
            freeSlots_.push_back(i);
    }

    void Run() {
        // The read buffers by index, then the one block every write sends.
        std::vector<void*> buffers(slice_.readBuffers.begin(), slice_.readBuffers.end());
        readBufferCount_ = static_cast<unsigned>(buffers.size());
        writeIndex_ = readBufferCount_;
        if (work_.job.transfer != TransferKind::Read)
            buffers.push_back(const_cast<char*>(work_.job.writeData)); // the kernel only reads it
        if (const DWORD error =
                queue_.Open(depth_, DescriptorOf(work_.file), buffers, blockBytes_)) {
            work_.Fail(error, false);
            return;
        }
        Issue();
        Settle();
    }

private:
    void Issue() {
        std::uint64_t nowNs = MonotonicNs();
        for (;;) {
            // Whatever has completed is timed now, before one more submission delays it.
            if (Take(false) < 0) return;
            std::uint64_t operation = 0;
            if (inFlight_ < depth_ && !work_.ShouldHalt(nowNs) &&
                DepthWork::Claim(slice_, &operation)) {
                // Each operation goes to the kernel as soon as it is ready, one call each as fio
                // does: the device starts on it at once rather than on a whole batch later.
                if (!Submit(operation, &nowNs)) return;
                continue;
            }
            if (inFlight_ == 0) return;
            // A stop asks the kernel to drop what it has not started; what it has completes.
            if (work_.StopRequested() && !cancelled_) {
                queue_.CancelAll();
                cancelled_ = true;
            }
            // Hands over anything queued again, then waits a little for a completion.
            if (queue_.Unsubmitted() > 0 && Refused(queue_.Submit(0))) {
                work_.Fail(EIO, false);
                return;
            }
            if (Take(true) < 0) return;
            nowNs = lastTakenNs_;
        }
    }

    bool Submit(std::uint64_t operation, std::uint64_t* nowNs) {
        const unsigned slot = freeSlots_.back();
        freeSlots_.pop_back();
        const bool writing = work_.IsWrite(operation);
        *nowNs = MonotonicNs();
        slots_[slot] = {*nowNs, positions_.BlockOf(operation) * blockBytes_,
                        writing ? writeIndex_ : slot % readBufferCount_, writing};
        Queue(queue_, slots_[slot], blockBytes_, slot);
        // Queued is held: from here the kernel may take it at any later call.
        ++inFlight_;
        const int submitted = queue_.Submit(0);
        if (!Refused(submitted)) return true;
        work_.Fail(static_cast<DWORD>(-submitted), writing);
        return false;
    }

    // Takes what the kernel has completed (waiting up to kWaitMs for one when asked), each timed
    // when the thread learns of it. Returns the number taken, or -1 when the ring fails.
    int Take(bool wait) {
        UringCompletion completions[kBatch];
        const int ready = queue_.Reap(completions, kBatch, wait, kWaitMs);
        // A look that found nothing reads no clock: it comes before every submission.
        if (wait || ready > 0) lastTakenNs_ = MonotonicNs();
        if (ready == -ETIME || ready == -EINTR || ready == -EAGAIN) return 0;
        if (ready < 0) {
            work_.Fail(static_cast<DWORD>(-ready), false);
            return -1;
        }
        for (int i = 0; i < ready; ++i)
            Complete(completions[i], lastTakenNs_);
        tally_.operations.store(operations_, std::memory_order_relaxed);
        tally_.bytes.store(bytes_, std::memory_order_relaxed);
        return ready;
    }

    void Complete(const UringCompletion& done, std::uint64_t nowNs) {
        if (done.tag == UringQueue::kCancelTag) return;
        const auto slot = static_cast<unsigned>(done.tag);
        // Where the device cannot take an operation without waiting, the kernel hands it back
        // rather than queue it: it goes again, its time running on from the first try.
        const bool halted = work_.ShouldHalt(0); // a failure or a stop, not the duration
        if (done.result == -EAGAIN && !halted && !settling_) {
            Queue(queue_, slots_[slot], blockBytes_, slot);
            return;
        }
        --inFlight_;
        freeSlots_.push_back(slot);
        // Handed back or cancelled once the phase is stopping: not done, and no failure.
        if ((done.result == -EAGAIN || done.result == -ECANCELED) && (halted || settling_)) return;
        if (done.result != static_cast<int>(blockBytes_)) {
            // A short transfer (a full disk, a file cut short) measured nothing.
            work_.Fail(done.result < 0 ? static_cast<DWORD>(-done.result) : 0,
                       slots_[slot].writing);
            return;
        }
        tally_.latency.Add(nowNs - slots_[slot].submittedNs);
        ++operations_;
        bytes_ += blockBytes_;
    }

    // Whatever ended the issuing (the end, a failure, a refused submission, a stop), nothing the
    // kernel holds outlives the issuer: the phase frees the buffers once it returns. What is
    // still only queued never reached the kernel.
    void Settle() {
        settling_ = true;
        if (inFlight_ > queue_.Unsubmitted()) queue_.CancelAll();
        unsigned failedWaits = 0;
        while (inFlight_ > queue_.Unsubmitted()) {
            const int taken = Take(true);
            // A ring that cannot even wait any more is retried: leaving would free buffers
            // the kernel may still be writing into.
            if (taken < 0 && ++failedWaits % 64 == 0) queue_.CancelAll();
        }
        tally_.operations.store(operations_, std::memory_order_relaxed);
        tally_.bytes.store(bytes_, std::memory_order_relaxed);
    }

    DepthWork& work_;
    DepthSlice& slice_;
    IssuerTally& tally_;
    UringQueue& queue_;
    const unsigned depth_;
    const std::uint32_t blockBytes_;
    PositionSource positions_;
    std::vector<InFlight> slots_;
    std::vector<unsigned> freeSlots_;
    unsigned readBufferCount_ = 1;
    unsigned writeIndex_ = 0;
    unsigned inFlight_ = 0; // queued or with the kernel, until its completion is taken
    bool cancelled_ = false;
    bool settling_ = false;
    std::uint64_t operations_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t lastTakenNs_ = 0;
};

} // namespace

void RunUringIssuer(DepthWork& work, unsigned sliceIndex, UringQueue& queue) {
    Issuer(work, sliceIndex, queue).Run();
}
