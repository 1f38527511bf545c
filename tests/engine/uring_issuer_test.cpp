// The ring's issuer as the kernel meets it: completions taken before more is queued, a stop
// that cancels what is queued, and nothing left with the kernel when the issuer returns, whatever
// ended it. A scripted ring stands where the kernel's would; one case keeps the real ring and
// refuses a submission in front of it.
#include "engine/depth_work.h"
#include "engine/stop_request.h"
#include "platform/aligned_buffer.h"
#include "platform/file_api.h"
#include "platform/scratch_dir.h"
#include "platform/uring_queue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kBlockBytes = 4096;
constexpr std::uint64_t kBlocks = 64;

DepthJob ReadJob(std::int32_t depth) {
    DepthJob job;
    job.access = AccessPattern::Sequential;
    job.transfer = TransferKind::Read;
    job.blockSizeBytes = kBlockBytes;
    job.fileBlocks = kBlocks;
    job.operationCount = kBlocks;
    job.depth = {depth, 1};
    return job;
}

// The work of one slice with a read buffer per operation in flight.
struct SliceWork {
    SliceWork(const DepthJob& job, HANDLE file, const StopRequest& stop)
        : work(job, file, stop, 0, 1) {
        for (std::int32_t i = 0; i < job.depth.depth; ++i) {
            buffers.push_back(AllocateAligned(kBlockBytes));
            work.Slice(0).readBuffers.push_back(buffers.back().get());
        }
    }
    std::vector<AlignedBuffer> buffers;
    DepthWork work;
};

// A ring that never reaches the kernel: what it was handed it holds until its script completes
// it, and it notes what the issuer did meanwhile.
class ScriptedRing : public UringQueue {
public:
    enum class Completes {
        AtOnce,    // each operation is complete as soon as it is handed over
        OnePerWait // one held operation completes at each wait
    };
    explicit ScriptedRing(Completes completes) : completes_(completes) {}

    DWORD Open(unsigned, int, const std::vector<void*>&, std::uint32_t) override { return 0; }
    bool QueueRead(unsigned, std::uint32_t bytes, std::uint64_t, std::uint64_t tag) override {
        queued_.push_back({tag, static_cast<int>(bytes)});
        return true;
    }
    bool QueueWrite(unsigned, std::uint32_t bytes, std::uint64_t, std::uint64_t tag) override {
        queued_.push_back({tag, static_cast<int>(bytes)});
        return true;
    }
    int Submit(unsigned) override {
        ++submits;
        if (refuseAtSubmit != 0 && submits == refuseAtSubmit) return -EIO;
        const int handed = static_cast<int>(queued_.size());
        for (const UringCompletion& operation : queued_) {
            if (completes_ == Completes::AtOnce)
                ready_.push_back({operation, submits});
            else
                held_.push_back(operation);
        }
        queued_.clear();
        return handed;
    }
    int Reap(UringCompletion* out, unsigned capacity, bool wait, unsigned) override {
        if (wait) {
            ++waits;
            if (ready_.empty() && !held_.empty()) {
                ready_.push_back({held_.front(), submits});
                held_.pop_front();
            }
            if (ready_.empty()) return -ETIME;
        }
        unsigned taken = 0;
        while (taken < capacity && !ready_.empty()) {
            out[taken++] = ready_.front().completion;
            // Submissions the issuer made between this completion and its taking.
            mostSubmitsBeforeTaken =
                std::max(mostSubmitsBeforeTaken, submits - ready_.front().readyAtSubmit);
            ready_.pop_front();
        }
        return static_cast<int>(taken);
    }
    int CancelAll() override {
        ++cancels;
        for (UringCompletion operation : held_) {
            operation.result = -ECANCELED;
            ready_.push_back({operation, submits});
        }
        held_.clear();
        ready_.push_back({{kCancelTag, 0}, submits});
        return 1;
    }
    unsigned Unsubmitted() const override { return static_cast<unsigned>(queued_.size()); }

    // What the kernel would still hold: handed over and not yet taken back.
    std::size_t WithTheKernel() const {
        std::size_t count = held_.size();
        for (const Ready& ready : ready_)
            count += ready.completion.tag != kCancelTag ? 1 : 0;
        return count;
    }

    int submits = 0;
    int waits = 0;
    int cancels = 0;
    int refuseAtSubmit = 0; // the submission (counted from 1) answered with -EIO
    int mostSubmitsBeforeTaken = 0;

private:
    struct Ready {
        UringCompletion completion;
        int readyAtSubmit;
    };
    Completes completes_;
    std::vector<UringCompletion> queued_;
    std::deque<UringCompletion> held_;
    std::deque<Ready> ready_;
};

TEST(UringIssuer, TakesEachCompletionBeforeQueueingMore) {
    const DepthJob job = ReadJob(8);
    StopRequest stop;
    SliceWork slice(job, nullptr, stop);
    ScriptedRing ring(ScriptedRing::Completes::AtOnce);
    RunUringIssuer(slice.work, 0, ring);

    EXPECT_FALSE(slice.work.Failed());
    EXPECT_EQ(slice.work.Tally(0).operations.load(), kBlocks);
    EXPECT_EQ(slice.work.Tally(0).latency.Count(), kBlocks) << "every completion timed";
    EXPECT_EQ(ring.mostSubmitsBeforeTaken, 0)
        << "a completion waited behind submissions before it was timed";
}

// A device that stands still: only a cancel frees what it holds (past many waits it gives the
// operations back all the same, so that an issuer that never cancels still ends). The stop comes
// at the first wait, with the ring full.
class StalledRing : public ScriptedRing {
public:
    explicit StalledRing(StopRequest& stop)
        : ScriptedRing(ScriptedRing::Completes::OnePerWait), stop_(stop) {}
    int Reap(UringCompletion* out, unsigned capacity, bool wait, unsigned ms) override {
        if (wait && cancels == 0 && ++uncancelledWaits <= 200) {
            stop_.Request();
            return -ETIME;
        }
        return ScriptedRing::Reap(out, capacity, wait, ms);
    }
    int uncancelledWaits = 0;

private:
    StopRequest& stop_;
};

TEST(UringIssuer, AStopCancelsWhatTheRingHoldsAndWaitsForItsReturn) {
    const DepthJob job = ReadJob(16);
    StopRequest stop;
    SliceWork slice(job, nullptr, stop);
    StalledRing device(stop);
    RunUringIssuer(slice.work, 0, device);

    EXPECT_EQ(device.cancels, 1) << "the stop did not cancel what the ring holds";
    EXPECT_EQ(device.uncancelledWaits, 1) << "the issuer went on waiting on a stopped device";
    EXPECT_EQ(device.WithTheKernel(), 0u) << "returned with operations in flight";
    EXPECT_FALSE(slice.work.Failed()) << "cancelled operations are no failure";
    EXPECT_EQ(slice.work.Tally(0).operations.load(), 0u) << "a cancelled operation was counted";
}

TEST(UringIssuer, ARefusedSubmissionLeavesNothingWithTheKernel) {
    const DepthJob job = ReadJob(8);
    StopRequest stop;
    SliceWork slice(job, nullptr, stop);
    ScriptedRing ring(ScriptedRing::Completes::OnePerWait);
    ring.refuseAtSubmit = 5; // four in flight when the fifth is refused
    RunUringIssuer(slice.work, 0, ring);

    ASSERT_TRUE(slice.work.Failed());
    EXPECT_EQ(slice.work.FailureError(), static_cast<DWORD>(EIO));
    EXPECT_EQ(ring.WithTheKernel(), 0u) << "the issuer returned while the kernel held its buffers";
}

// The same refusal in front of the kernel's own ring, on a real file: the operations the kernel
// took all come back before the issuer returns (the phase frees the buffers right after).
class WatchedKernelRing : public UringQueue {
public:
    bool QueueRead(unsigned index, std::uint32_t bytes, std::uint64_t offset,
                   std::uint64_t tag) override {
        ++queued;
        return UringQueue::QueueRead(index, bytes, offset, tag);
    }
    int Submit(unsigned waitFor) override {
        if (++submits == refuseAtSubmit) return -EIO;
        return UringQueue::Submit(waitFor);
    }
    int Reap(UringCompletion* out, unsigned capacity, bool wait, unsigned ms) override {
        const int taken = UringQueue::Reap(out, capacity, wait, ms);
        for (int i = 0; i < taken; ++i)
            reaped += out[i].tag != kCancelTag ? 1 : 0;
        return taken;
    }
    int queued = 0;
    int reaped = 0;
    int submits = 0;
    int refuseAtSubmit = 0;
};

TEST(UringIssuer, ARefusedSubmissionOnTheKernelsRingReapsWhatTheKernelTook) {
    if (ProbeUring() != 0) GTEST_SKIP() << "io_uring cannot be set up here";
    ScratchDir scratch;
    const std::string path = scratch.file("issuer");
    {
        UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        const std::vector<char> block(kBlockBytes, 'v');
        for (std::uint64_t i = 0; i < kBlocks; ++i) {
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.get(), block.data(), kBlockBytes, &written, nullptr));
        }
    }
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    const DepthJob job = ReadJob(8);
    StopRequest stop;
    SliceWork slice(job, file.get(), stop);
    WatchedKernelRing ring;
    ring.refuseAtSubmit = 6;
    RunUringIssuer(slice.work, 0, ring);

    ASSERT_TRUE(slice.work.Failed());
    EXPECT_EQ(slice.work.FailureError(), static_cast<DWORD>(EIO));
    EXPECT_EQ(ring.queued - static_cast<int>(ring.Unsubmitted()), ring.reaped)
        << "operations the kernel took were still in flight at the return";
    file.reset();
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

} // namespace
