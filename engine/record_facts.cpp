/*
 * Fills in the parts of a record that surround the measurements. StartRecord notes the machine,
 * the time and the settings as asked; EndRecord is called once the results are in, since it
 * corrects those settings from the phases or figures that ran.
 */
#include "engine/record_facts.h"

#include <QDateTime>
#include <QSysInfo>

namespace {

// ISODate gives whole seconds and, for a UTC time, a closing "Z".
std::string UtcNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

} // namespace

RunRecord StartRecord(const RunSettings& settings, int runs) {
    RunRecord record;
    record.version = VARNEL_VERSION;
    record.startedAt = UtcNow();
    record.hostName = QSysInfo::machineHostName().toStdString();
    record.osName = QSysInfo::prettyProductName().toStdString();
    record.kernelRelease = QSysInfo::kernelVersion().toStdString();
    // The values are matched by position, so their order must follow the members of
    // RecordSettings. The engine is a first assumption drawn from the depth, and SettleWhatRan
    // replaces it once a phase has run.
    record.settings = {settings.testSizeMB,
                       settings.blockSizeKB,
                       settings.cacheMode,
                       settings.flush,
                       settings.optimise,
                       settings.randomReadWrite,
                       runs,
                       settings.depth,
                       settings.depth.Classic() ? IoEngine::Classic : IoEngine::IoUring,
                       0,
                       std::nullopt};
    return record;
}

void EndRecord(RunRecord& record) {
    record.endedAt = UtcNow();
    SettleWhatRan(record);
}

void SettleWhatRan(RunRecord& record) {
    if (record.kind == RecordKind::Profile) {
        // The default for a profile in which no figure ran; otherwise the first figure with a
        // depthRan decides.
        record.settings.engine = IoEngine::IoUring;
        for (const ProfileFigureRecord& figure : record.figures)
            if (figure.result.depthRan) {
                record.settings.engine = figure.result.engine;
                break;
            }
        return;
    }
    for (const MeasuredRun& run : record.runs)
        for (const PhaseRecord& phase : run.phases) {
            // A phase without a depthRan says nothing about the engine, so the search goes on to
            // the next.
            if (!phase.depthRan) continue;
            record.settings.engine = phase.engine;
            // If depth 32 was asked and 8 ran, depth becomes 8 and requestedDepth 32. Settling
            // again finds them equal and changes nothing.
            if (*phase.depthRan != record.settings.depth) {
                // Settled once: a record read back and settled again keeps what was asked.
                if (!record.settings.requestedDepth)
                    record.settings.requestedDepth = record.settings.depth;
                record.settings.depth = *phase.depthRan;
            }
            // The first phase that ran speaks for the whole record; later ones are not compared.
            return;
        }
}
