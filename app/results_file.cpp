/*
 * Names the disk and start time of a run record and moves the record to and from disk. The file
 * name and the label both build on DiskName and the same local start, and both do without the time
 * when it cannot be read. Saving picks JSON or text by the path's suffix; loading goes by the path
 * alone and returns what LoadRecordFile made of it.
 */
#include "app/results_file.h"

#include "engine/record_file.h"
#include "engine/record_json.h"
#include "engine/record_text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QString DiskName(const StorageIdentity& storage) {
    std::string name = !storage.disks.empty()    ? storage.disks.front().name
                       : !storage.device.empty() ? storage.device
                                                 : storage.fileSystemType;
    return QString::fromStdString(name.empty() ? std::string("unknown") : name);
}

namespace {

QDateTime LocalStart(const RunRecord& record) {
    return QDateTime::fromString(QString::fromStdString(record.startedAt), Qt::ISODate)
        .toLocalTime();
}

} // namespace

QString DefaultResultsFileName(const RunRecord& record) {
    // A device name can hold characters a file name should not ("dm-0" can, "nbd/0" cannot).
    QString disk = DiskName(record.storage);
    disk.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QDateTime start = LocalStart(record);
    // An unreadable start still gives a usable name, varnel-vda-run.json; hours and minutes are
    // written without a colon.
    const QString when =
        start.isValid() ? start.toString(QStringLiteral("yyyy-MM-dd-HHmm")) : QStringLiteral("run");
    return QStringLiteral("varnel-%1-%2.json").arg(disk, when);
}

QString RecordLabel(const RunRecord& record) {
    const QDateTime start = LocalStart(record);
    if (!start.isValid()) return DiskName(record.storage);
    return DiskName(record.storage) + " " + start.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

bool SaveResultsFile(const RunRecord& record, const QString& path, QString* error) {
    // Only the last suffix counts, in either case: run.JSON is JSON, run.json.txt is text.
    const bool json =
        QFileInfo(path).suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0;
    const std::string text = json ? RecordToJson(record).dump(2) + "\n" : RecordText(record);
    // Written beside and renamed over: a failed save leaves an earlier file as it was.
    QSaveFile file(path);
    // commit() comes last and does the renaming, so a failed open or a short write never reaches
    // it.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<RunRecord> LoadResultsFile(const QString& path, QString* error) {
    RecordLoad loaded = LoadRecordFile(QFile::encodeName(path).toStdString());
    if (!loaded.record && error) *error = QString::fromStdString(loaded.reason);
    // A member of a local is copied on return unless it is moved.
    return std::move(loaded.record);
}
