/*
 * Runs tagged reads and writes through one io_uring ring. Open sets up the ring and tries to
 * register the file and buffers, noting each outcome; QueueRead and QueueWrite choose the matching
 * form of each operation from those notes. Submit passes the queued entries to the kernel, and
 * Reap copies out tags and results and frees their completion slots. Open must succeed before
 * anything is queued, submitted or reaped.
 */
#include "platform/uring_queue.h"

#include <cerrno>
#include <liburing.h>
#include <sys/uio.h>

struct UringQueue::Ring {
    io_uring ring{};
    bool open = false;
    bool fileRegistered = false;
    bool buffersRegistered = false;
    int fd = -1;
    std::vector<void*> buffers;
};

UringQueue::UringQueue() : ring_(std::make_unique<Ring>()) {}

UringQueue::~UringQueue() {
    if (!ring_->open) return;
    // The ring lets go of a registered file only when its teardown runs later, in the kernel's
    // own time: the file (and its lock) would outlive our close. Unregistering waits for it.
    if (ring_->fileRegistered) io_uring_unregister_files(&ring_->ring);
    if (ring_->buffersRegistered) io_uring_unregister_buffers(&ring_->ring);
    io_uring_queue_exit(&ring_->ring);
}

namespace {

// One thread submits and reaps: the kernel may then skip its cross-thread care and run the
// completions' work only when the thread waits for them. Older kernels refuse the flags.
constexpr unsigned kPreferredFlags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;

int SetUp(unsigned entries, io_uring* ring) {
    int result = io_uring_queue_init(entries, ring, kPreferredFlags);
    // Only -EINVAL, the answer to unknown flags, earns a second try without them; other errors go
    // back as they are.
    if (result == -EINVAL) result = io_uring_queue_init(entries, ring, 0);
    return result;
}

} // namespace

DWORD UringQueue::Open(unsigned entries, int fd, const std::vector<void*>& buffers,
                       std::uint32_t bufferBytes) {
    const int result = SetUp(entries, &ring_->ring);
    // liburing returns minus the error number, so -EPERM (-1) becomes 1. The open flag stays
    // false, and the destructor then leaves the ring alone.
    if (result < 0) return static_cast<DWORD>(-result);
    ring_->open = true;
    ring_->fd = fd;
    // Copies the pointers, not the memory: the buffers must outlive the operations that use them.
    ring_->buffers = buffers;
    ring_->fileRegistered = io_uring_register_files(&ring_->ring, &fd, 1) == 0;
    std::vector<iovec> vectors;
    vectors.reserve(buffers.size());
    for (void* buffer : buffers)
        vectors.push_back({buffer, bufferBytes});
    // Registering pins the pages once; it can be refused (locked-memory limit), which costs
    // only speed.
    ring_->buffersRegistered =
        !vectors.empty() && io_uring_register_buffers(&ring_->ring, vectors.data(),
                                                      static_cast<unsigned>(vectors.size())) == 0;
    return 0;
}

namespace {

io_uring_sqe* NextEntry(io_uring* ring) {
    return io_uring_get_sqe(ring);
}

} // namespace

bool UringQueue::QueueRead(unsigned bufferIndex, std::uint32_t bytes, std::uint64_t offsetBytes,
                           std::uint64_t tag) {
    io_uring_sqe* entry = NextEntry(&ring_->ring);
    if (entry == nullptr) return false;
    // A registered file is named by its slot in the ring's table, and Open registered just one, so
    // 0 here is a slot and not descriptor 0. IOSQE_FIXED_FILE below tells the kernel so.
    const int fd = ring_->fileRegistered ? 0 : ring_->fd;
    void* buffer = ring_->buffers[bufferIndex];
    if (ring_->buffersRegistered)
        io_uring_prep_read_fixed(entry, fd, buffer, bytes, offsetBytes,
                                 static_cast<int>(bufferIndex));
    else
        io_uring_prep_read(entry, fd, buffer, bytes, offsetBytes);
    if (ring_->fileRegistered) entry->flags |= IOSQE_FIXED_FILE;
    io_uring_sqe_set_data64(entry, tag);
    return true;
}

bool UringQueue::QueueWrite(unsigned bufferIndex, std::uint32_t bytes, std::uint64_t offsetBytes,
                            std::uint64_t tag) {
    io_uring_sqe* entry = NextEntry(&ring_->ring);
    if (entry == nullptr) return false;
    const int fd = ring_->fileRegistered ? 0 : ring_->fd;
    const void* buffer = ring_->buffers[bufferIndex];
    // The fixed form names the registered buffer by index as well as address; the bytes must lie
    // within the length Open registered for it.
    if (ring_->buffersRegistered)
        io_uring_prep_write_fixed(entry, fd, buffer, bytes, offsetBytes,
                                  static_cast<int>(bufferIndex));
    else
        io_uring_prep_write(entry, fd, buffer, bytes, offsetBytes);
    if (ring_->fileRegistered) entry->flags |= IOSQE_FIXED_FILE;
    io_uring_sqe_set_data64(entry, tag);
    return true;
}

int UringQueue::Submit(unsigned waitFor) {
    int result;
    do {
        // Under deferred task work the kernel posts completions only when asked: asking with
        // every submission lets the issuer time them before it queues more.
        result = waitFor > 0 ? io_uring_submit_and_wait(&ring_->ring, waitFor)
                             : io_uring_submit_and_get_events(&ring_->ring);
    } while (result == -EINTR);
    return result;
}

int UringQueue::Reap(UringCompletion* out, unsigned capacity, bool wait, unsigned timeoutMs) {
    io_uring_cqe* entries[64];
    // Bounded by the local array: a caller asking for 200 gets at most 64 and calls again for the
    // rest.
    if (capacity > 64) capacity = 64;
    unsigned ready = io_uring_peek_batch_cqe(&ring_->ring, entries, capacity);
    if (ready == 0 && wait) {
        io_uring_cqe* first = nullptr;
        __kernel_timespec timeout{};
        // Splits milliseconds into whole seconds and nanoseconds: 2500 gives 2 s and 500,000,000
        // ns.
        timeout.tv_sec = timeoutMs / 1000;
        timeout.tv_nsec = static_cast<long long>(timeoutMs % 1000) * 1'000'000;
        int result;
        do {
            result = io_uring_wait_cqe_timeout(&ring_->ring, &first, &timeout);
        } while (result == -EINTR);
        if (result < 0) return result;
        // The wait only shows the first completion without consuming it, so this peek collects it
        // with whatever else has arrived.
        ready = io_uring_peek_batch_cqe(&ring_->ring, entries, capacity);
    }
    for (unsigned i = 0; i < ready; ++i)
        out[i] = {io_uring_cqe_get_data64(entries[i]), entries[i]->res};
    // Comes after the copy: once advanced, the kernel may overwrite these slots.
    io_uring_cq_advance(&ring_->ring, ready);
    return static_cast<int>(ready);
}

int UringQueue::CancelAll() {
    io_uring_sqe* entry = NextEntry(&ring_->ring);
    if (entry == nullptr) {
        // A full queue is flushed to make room for the cancel request. The qualified name calls
        // this class's own Submit even when a derived class overrides it.
        UringQueue::Submit(0);
        entry = NextEntry(&ring_->ring);
        if (entry == nullptr) return -EBUSY;
    }
    // With IORING_ASYNC_CANCEL_ANY the kernel matches every request whatever its tag, so the 0
    // passed here selects nothing.
    io_uring_prep_cancel64(entry, 0, IORING_ASYNC_CANCEL_ANY);
    io_uring_sqe_set_data64(entry, kCancelTag);
    return UringQueue::Submit(0);
}

unsigned UringQueue::Unsubmitted() const {
    // Before a successful Open the ring has no mapped queue to read, hence the plain 0.
    return ring_->open ? io_uring_sq_ready(&ring_->ring) : 0;
}

bool UringQueue::FileRegistered() const {
    return ring_->fileRegistered;
}

bool UringQueue::BuffersRegistered() const {
    return ring_->buffersRegistered;
}

DWORD ProbeUring() {
    io_uring ring{};
    // Goes through the same SetUp as Open, so a kernel that only refuses the preferred flags still
    // passes.
    const int result = SetUp(1, &ring);
    if (result < 0) return static_cast<DWORD>(-result);
    io_uring_queue_exit(&ring);
    return 0;
}
