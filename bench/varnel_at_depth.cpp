/*
 * Runs the write, read and random phases for a fixed time each on one test file and prints their
 * outcomes as a single JSON line. One buffer of seeded random data serves the timed jobs and the
 * untimed fill that comes before the read phase. Each phase is built as a job, run by RunAtDepth
 * and turned into a JSON entry. The first phase that does not finish ends the loop, so the array
 * can be shorter than three and its last entry then tells why.
 */
#include "bench/varnel_at_depth.h"

#include "engine/generator.h"
#include "engine/profile_run.h"
#include "engine/record_names.h"
#include "engine/stop_request.h"
#include "engine/test_file.h"
#include "platform/aligned_buffer.h"
#include "platform/console.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Indexed by Phase, so the order here must stay that of the enum: write, read, random.
constexpr TimedPhase kEnginePhases[kPhaseCount] = {TimedPhase::Write, TimedPhase::Read,
                                                   TimedPhase::Random};
constexpr std::uint32_t kFillBlockBytes = 1024 * 1024; // the profile's fill job's block

// RunAtDepth takes a sink for its progress; this one drops it, so that standard output carries
// nothing but the result line.
class NoProgress : public DepthSink {
public:
    void Progress(const DepthProgress&) override {}
};

void PrintLine(const QJsonArray& phases) {
    std::printf(
        "%s\n",
        QJsonDocument(QJsonObject{{"phases", phases}}).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

} // namespace

// The job is built as for a counted run and then made a timed one: the count is cleared and the
// duration set, so 5 seconds become 5000 ms. The job is handed writeData as a bare pointer, and
// the caller here keeps the buffer alive until the last phase is over.
DepthJob TimedDepthJob(Phase phase, const DepthShape& shape, const char* writeData,
                       std::uint64_t seed) {
    DepthJob job = RunPhaseJob(kEnginePhases[phase], shape.sizes.Plan(),
                               {shape.depth, shape.threads}, false, writeData, seed);
    job.operationCount = 0;
    job.durationMs = static_cast<std::uint32_t>(shape.secondsPerPhase) * 1000;
    return job;
}

QJsonObject TimedPhaseJson(const PhaseOutcome& outcome) {
    // JSON numbers are doubles, so counts and nanoseconds stay exact up to 2^53.
    QJsonObject json{{"outcome", PhaseEndKey(outcome.end)},
                     {"operations", static_cast<double>(outcome.operations)},
                     {"bytes", static_cast<double>(outcome.bytes)},
                     {"elapsedNs", static_cast<double>(outcome.elapsedNs)},
                     {"engine", IoEngineName(outcome.engine)}};
    if (outcome.latency) {
        // A percentile the count does not support stays out (null), as in a record.
        if (outcome.latency->p50Us) json["p50Us"] = *outcome.latency->p50Us;
        if (outcome.latency->p99Us) json["p99Us"] = *outcome.latency->p99Us;
        json["meanUs"] = outcome.latency->meanUs;
    }
    if (outcome.error != 0)
        json["error"] = QString("system error %1").arg(static_cast<qulonglong>(outcome.error));
    return json;
}

int RunVarnelAtDepthOnce(const BenchOptions& options) {
    const DepthShape shape{{options.testSizeMB, options.blockSizeKB},
                           options.depth,
                           options.threads,
                           options.secondsPerPhase};
    StopRequest stop;
    StoreTerminationSignals(&stop.CauseStorage());
    const auto seed = static_cast<std::uint32_t>(std::time(nullptr));
    const std::size_t blockBytes = static_cast<std::size_t>(shape.sizes.BlockBytes());
    // The buffer must hold the larger of the two block sizes in use: with 64 KB blocks it is 1 MB
    // for the fill, with 4 MB blocks it is 4 MB.
    const std::size_t dataBytes = std::max<std::size_t>(blockBytes, kFillBlockBytes);
    // The generator writes one byte past what it fills.
    AlignedBuffer writeData = AllocateAligned(dataBytes + 1);
    if (!writeData) {
        std::fprintf(stderr, "varnel_bench: no memory for the data to write\n");
        return 1;
    }
    FillRandomBufferSeeded(writeData.get(), static_cast<std::uint32_t>(dataBytes), seed);

    TestFile file(options.directory.toLocal8Bit().constData());
    if (file.CreationError() != 0) {
        std::fprintf(stderr, "varnel_bench: cannot create the test file: system error %lu\n",
                     static_cast<unsigned long>(file.CreationError()));
        return 1;
    }
    NoProgress progress;
    QJsonArray phases;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        // The fill covers the block count times the block size, the whole file, and must come
        // after the timed write and before the timed read. Its outcome is added only when it
        // fails, in the read phase's place.
        if (phase == kReadPhase) {
            const DepthJob fill =
                ProfileFillJob(static_cast<std::uint64_t>(shape.sizes.BlockCount()) * blockBytes,
                               shape.sizes.Plan().sequentialFlags, writeData.get());
            const PhaseOutcome filled = RunAtDepth(file.Name(), fill, progress, stop);
            // The comparison names the failure as the read phase's: it reads no figure from it.
            if (!filled.Done()) {
                phases.append(TimedPhaseJson(filled));
                break;
            }
        }
        const PhaseOutcome outcome = RunAtDepth(
            file.Name(), TimedDepthJob(static_cast<Phase>(phase), shape, writeData.get(), seed),
            progress, stop);
        phases.append(TimedPhaseJson(outcome));
        // A phase that failed or was stopped ends the run, and its entry is already in the array.
        if (!outcome.Done()) break;
    }
    PrintLine(phases);
    // 130 is the shell's code for a program ended by an interrupt (128 + 2). A failed phase still
    // returns 0, because its outcome and error are in the printed line and the reader must look
    // there.
    return stop.Requested() ? 130 : 0;
}
