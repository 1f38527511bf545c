#pragma once
// fio's side of the comparison: the same three phases on a file of its own in the same directory,
// one fio process per phase, so that each phase finds the file as Varnel's does (new and empty for
// the write, written for the reads). Each job is --ioengine=psync --iodepth=1 --numjobs=1
// --direct=1, with the block size and byte counts of the Varnel run.

#include "bench/tool_run.h"

#include <QString>
#include <QStringList>

// The arguments of one phase's job, JSON output included.
QStringList FioPhaseArguments(Phase phase, const QString& fileName, const RunSizes& sizes,
                              bool randomReadWrite, int nice);

// Runs the three phases on fileName at the nice value given, and deletes the file; throws
// BenchError when a phase fails.
ToolRun RunFioPhases(const QString& fioProgram, const QString& fileName, const RunSizes& sizes,
                     bool randomReadWrite, int nice);

// "fio-3.33", or an empty string when fio cannot be started.
QString FioVersion(const QString& fioProgram);
