#include "engine/record_facts.h"

#include <QDateTime>
#include <QSysInfo>

namespace {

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
    record.settings = {settings.testSizeMB,
                       settings.blockSizeKB,
                       settings.cacheMode,
                       settings.flush,
                       settings.optimise,
                       settings.randomReadWrite,
                       runs,
                       settings.depth,
                       settings.depth.Classic() ? IoEngine::Classic : IoEngine::IoUring};
    return record;
}

void EndRecord(RunRecord& record) {
    record.endedAt = UtcNow();
}
