#pragma once
// A run record kept in a file: the JSON varnel-cli --json writes (and varnel-cli compare reads),
// or the text block people paste, chosen by the file's suffix.

#include "engine/run_record.h"

#include <QString>
#include <optional>

// "varnel-vda-2026-12-17-1405.json": the disk the run measured and its local start time.
QString DefaultResultsFileName(const RunRecord& record);

// The file holds the record as JSON when its name ends in ".json", else as the text block.
// False, with the system's reason in *error, when it could not be written whole.
bool SaveResultsFile(const RunRecord& record, const QString& path, QString* error);

// The record of a JSON file the program wrote; nullopt with the reason in *error.
std::optional<RunRecord> LoadResultsFile(const QString& path, QString* error);

// The name a person knows the storage by: the disk beneath, else the device, else the file
// system (tmpfs has no device).
QString DiskName(const StorageIdentity& storage);

// "vda 2026-12-17 14:05": the disk and the local start time, naming a saved run.
QString RecordLabel(const RunRecord& record);
