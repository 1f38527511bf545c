/*
 * Times a write, a sequential read and a random phase, each with one block in flight, through a
 * single aligned buffer. Write, Read and Random each hand their transfer loop to Timed, which sets
 * the priority, opens the file, runs the loop, closes the file and stores the elapsed time under
 * the phase's index. Result turns those times into rates. The file must already hold its blocks
 * before Read or Random, whether Write or another program put them there. A failed or short
 * transfer ends the phase with a BenchError.
 */
#include "bench/bare_loop.h"

#include "bench/bench_error.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Reads errno, so it has to be called before anything else can overwrite the failing call's value.
[[noreturn]] void Fail(const char* what, const QString& fileName) {
    throw BenchError(QString("The bare loop's %1 of %2 failed: %3")
                         .arg(what, fileName, QString::fromLocal8Bit(std::strerror(errno))));
}

double Seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double NowSeconds() {
    timespec now{};
    // The monotonic clock does not jump when the system's time of day is set, so differences
    // between two readings stay meaningful.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Seconds(now);
}

double ThreadCpuSeconds() {
    timespec now{};
    // Counts the calling thread alone, so other threads of a process that hosts the loop, such as
    // a window's, do not add to the figure.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return Seconds(now);
}

// The loop runs at the Varnel run's priority, and the process's own is restored afterwards.
class NiceFor {
public:
    // The old value has to be read before the body changes it; the destructor puts it back even
    // when a phase throws.
    explicit NiceFor(int nice) : before_(getpriority(PRIO_PROCESS, 0)) {
        setpriority(PRIO_PROCESS, 0, nice);
    }
    NiceFor(const NiceFor&) = delete;
    NiceFor& operator=(const NiceFor&) = delete;
    ~NiceFor() { setpriority(PRIO_PROCESS, 0, before_); }

private:
    int before_;
};

class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { Close(); }
    int Get() const { return fd_; }
    // Setting fd_ to -1 lets a caller close early, inside the timed interval, without the
    // destructor closing the same number again, which might by then belong to another file.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

} // namespace

BareLoop::BareLoop(const RunSizes& sizes, bool randomReadWrite, int nice)
    : sizes_(sizes), randomReadWrite_(randomReadWrite), nice_(nice) {
    // Data that no device can compress or recognise as a filled page.
    const auto blockBytes = static_cast<std::size_t>(sizes_.BlockBytes());
    // Direct I/O needs an aligned buffer, and aligned_alloc wants a size that is a multiple of the
    // alignment, so the size is rounded up: a 1 KB block takes (1024 + 4095) / 4096 * 4096 = 4096
    // bytes, while 64 KB stays 65536.
    const std::size_t allocatedBytes = (blockBytes + 4095) / 4096 * 4096;
    block_.reset(static_cast<char*>(std::aligned_alloc(4096, allocatedBytes)));
    if (!block_) throw BenchError("The bare loop has no memory for its block.");
    // The fixed seed gives the same bytes in every run, so runs do not differ in the data they
    // write.
    std::mt19937 bytes(12345);
    for (std::size_t i = 0; i < blockBytes; ++i)
        block_.get()[i] = static_cast<char>(bytes());
}

void BareLoop::MustMoveBlock(long moved, const char* what, const QString& fileName) const {
    // Catches both -1 and a short count, because the rates assume that every block moved in full.
    if (moved != static_cast<long>(sizes_.BlockBytes())) Fail(what, fileName);
}

template <typename Loop>
void BareLoop::Timed(int phase, const QString& fileName, int flags, const char* what,
                     const Loop& loop) {
    // The name is encoded and the priority set before the clocks start, so neither counts towards
    // the phase.
    const QByteArray name = fileName.toLocal8Bit();
    const NiceFor priority(nice_);
    const double cpuBefore = ThreadCpuSeconds();
    const double start = NowSeconds();
    OwnedFd fd(open(name.constData(), flags | O_DIRECT | O_CLOEXEC, 0600));
    if (fd.Get() < 0) Fail(what, fileName);
    loop(fd.Get());
    // Closed by hand so that the cost of closing falls inside the measured time; the destructor
    // would do it only after the clock was read.
    fd.Close();
    seconds_[phase] = NowSeconds() - start;
    cpuSeconds_ += ThreadCpuSeconds() - cpuBefore;
}

void BareLoop::Write(const QString& fileName) {
    const auto blockBytes = static_cast<std::size_t>(sizes_.BlockBytes());
    const std::int64_t blockCount = sizes_.BlockCount();
    char* const data = block_.get();
    // O_TRUNC empties an existing file, so each block is written to newly allocated space and not
    // over old data.
    Timed(kWritePhase, fileName, O_WRONLY | O_CREAT | O_TRUNC, "open for the write", [&](int fd) {
        for (std::int64_t i = 0; i < blockCount; ++i)
            MustMoveBlock(write(fd, data, blockBytes), "write", fileName);
    });
}

void BareLoop::Read(const QString& fileName) {
    const auto blockBytes = static_cast<std::size_t>(sizes_.BlockBytes());
    const std::int64_t blockCount = sizes_.BlockCount();
    char* const data = block_.get();
    Timed(kReadPhase, fileName, O_RDONLY, "open for the read", [&](int fd) {
        for (std::int64_t i = 0; i < blockCount; ++i)
            MustMoveBlock(read(fd, data, blockBytes), "read", fileName);
    });
}

void BareLoop::Random(const QString& fileName) {
    const auto blockBytes = static_cast<std::size_t>(sizes_.BlockBytes());
    const std::int64_t operations = sizes_.RandomOperations();
    char* const data = block_.get();
    // Positions as Varnel draws them: a 15-bit generator's value modulo the operation count.
    std::uint32_t state = static_cast<std::uint32_t>(std::time(nullptr));
    Timed(kRandomPhase, fileName, randomReadWrite_ ? O_RDWR : O_RDONLY, "open for the random phase",
          [&](int fd) {
              for (std::int64_t i = 0; i < operations; ++i) {
                  state = state * 22695477u + 1u;
                  // The shift binds before the mask, leaving 0 to 32767. With 1600 operations and
                  // 64 KB blocks, a drawn 20000 gives 20000 % 1600 = 800, so the offset is 800 *
                  // 65536 = 52428800. Offsets are whole multiples of the block, and no block index
                  // exceeds 32767 however many operations there are.
                  const auto offset = static_cast<off_t>((state >> 16 & 32767u) %
                                                         static_cast<std::uint64_t>(operations)) *
                                      static_cast<off_t>(blockBytes);
                  // In read/write mode the even steps write and the odd ones read, starting with a
                  // write; otherwise every step reads.
                  MustMoveBlock(randomReadWrite_ && i % 2 == 0
                                    ? pwrite(fd, data, blockBytes, offset)
                                    : pread(fd, data, blockBytes, offset),
                                "random transfer", fileName);
              }
          });
}

ToolRun BareLoop::Result() const {
    ToolRun run;
    run.runCpuSeconds = cpuSeconds_;
    run.processCpuSeconds = cpuSeconds_;
    run.movedBytes = sizes_.MovedBytes();
    const RunPlan plan = sizes_.Plan();
    std::array<double, kPhaseCount> phaseBytes{};
    for (int phase = 0; phase < kPhaseCount; ++phase)
        phaseBytes[phase] = static_cast<double>(plan.PhaseBytes(kTimedPhases[phase]));
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        // A phase that has not completed still has 0 seconds, so it is left out, which also avoids
        // dividing by zero.
        if (seconds_[phase] <= 0) continue;
        // 1024 MB in 0.5 s gives 2048, printed as "1024.0MB in 0.500s = 2048.0MB per second".
        run.mbPerSecond[phase] = phaseBytes[phase] / kBytesPerMB / seconds_[phase];
        run.lines[phase] = QString::asprintf("%.1fMB in %.3fs = %.1fMB per second",
                                             phaseBytes[phase] / kBytesPerMB, seconds_[phase],
                                             run.mbPerSecond[phase]);
    }
    return run;
}

ToolRun RunBareLoop(const QString& fileName, const RunSizes& sizes, bool randomReadWrite,
                    int nice) {
    // Declared ahead of the loop, so the file is unlinked on each way out, including a throw from
    // the constructor or a phase.
    struct FileRemover {
        const QByteArray name;
        ~FileRemover() { unlink(name.constData()); }
    } remover{fileName.toLocal8Bit()};
    BareLoop loop(sizes, randomReadWrite, nice);
    loop.Write(fileName);
    loop.Read(fileName);
    loop.Random(fileName);
    return loop.Result();
}
