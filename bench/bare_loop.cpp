#include "bench/bare_loop.h"

#include "bench/bench_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const char* what, const QString& fileName) {
    throw BenchError(QString("The bare loop's %1 of %2 failed: %3")
                         .arg(what, fileName, QString::fromLocal8Bit(std::strerror(errno))));
}

double Seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double NowSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Seconds(now);
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return Seconds(now);
}

// The loop runs at the Varnel run's priority, and the bench's own is restored afterwards.
class NiceFor {
public:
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
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

struct FreeDeleter {
    void operator()(char* block) const { std::free(block); }
};

} // namespace

ToolRun RunBareLoop(const QString& fileName, const RunSizes& sizes, bool randomReadWrite,
                    int nice) {
    struct FileRemover {
        const QByteArray name;
        ~FileRemover() { unlink(name.constData()); }
    } remover{fileName.toLocal8Bit()};
    const char* const name = remover.name.constData();
    const auto blockBytes = static_cast<std::size_t>(sizes.BlockBytes());
    const std::int64_t blockCount = sizes.BlockCount();
    const std::int64_t operations = sizes.RandomOperations();

    // Data that no device can compress or recognise as a filled page.
    const std::size_t allocatedBytes = (blockBytes + 4095) / 4096 * 4096;
    std::unique_ptr<char, FreeDeleter> block(
        static_cast<char*>(std::aligned_alloc(4096, allocatedBytes)));
    if (!block) throw BenchError("The bare loop has no memory for its block.");
    std::mt19937 bytes(12345);
    for (std::size_t i = 0; i < blockBytes; ++i)
        block.get()[i] = static_cast<char>(bytes());
    char* const data = block.get();

    const NiceFor priority(nice);
    ToolRun run;
    const double cpuBefore = ThreadCpuSeconds();
    std::array<double, kPhaseCount> seconds{};

    // One phase: open, the loop, close, timed around it all.
    const auto timed = [&](int flags, const char* what, const auto& loop) {
        const double start = NowSeconds();
        OwnedFd fd(open(name, flags | O_DIRECT | O_CLOEXEC, 0600));
        if (fd.Get() < 0) Fail(what, fileName);
        loop(fd.Get());
        fd.Close();
        return NowSeconds() - start;
    };
    const auto mustMoveBlock = [&](ssize_t moved, const char* what) {
        if (moved != static_cast<ssize_t>(blockBytes)) Fail(what, fileName);
    };
    seconds[kWritePhase] = timed(O_WRONLY | O_CREAT | O_TRUNC, "open for the write", [&](int fd) {
        for (std::int64_t i = 0; i < blockCount; ++i)
            mustMoveBlock(write(fd, data, blockBytes), "write");
    });
    seconds[kReadPhase] = timed(O_RDONLY, "open for the read", [&](int fd) {
        for (std::int64_t i = 0; i < blockCount; ++i)
            mustMoveBlock(read(fd, data, blockBytes), "read");
    });

    // Positions as Varnel draws them: a 15-bit generator's value modulo the operation count.
    std::uint32_t state = static_cast<std::uint32_t>(std::time(nullptr));
    seconds[kRandomPhase] =
        timed(randomReadWrite ? O_RDWR : O_RDONLY, "open for the random phase", [&](int fd) {
            for (std::int64_t i = 0; i < operations; ++i) {
                state = state * 22695477u + 1u;
                const auto offset = static_cast<off_t>((state >> 16 & 32767u) %
                                                       static_cast<std::uint64_t>(operations)) *
                                    static_cast<off_t>(blockBytes);
                mustMoveBlock(randomReadWrite && i % 2 == 0 ? pwrite(fd, data, blockBytes, offset)
                                                            : pread(fd, data, blockBytes, offset),
                              "random transfer");
            }
        });

    run.runCpuSeconds = ThreadCpuSeconds() - cpuBefore;
    run.processCpuSeconds = run.runCpuSeconds;
    run.movedBytes = sizes.MovedBytes();
    const std::array<double, kPhaseCount> phaseBytes{
        static_cast<double>(blockCount) * static_cast<double>(blockBytes),
        static_cast<double>(blockCount) * static_cast<double>(blockBytes),
        static_cast<double>(operations) * static_cast<double>(blockBytes)};
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        run.mbPerSecond[phase] = phaseBytes[phase] / kBytesPerMB / seconds[phase];
        run.lines[phase] = QString::asprintf("%.1fMB in %.3fs = %.1fMB per second",
                                             phaseBytes[phase] / kBytesPerMB, seconds[phase],
                                             run.mbPerSecond[phase]);
    }
    return run;
}
