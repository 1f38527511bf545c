#pragma once
// The real varnel-cli, run as a child process in a folder of the test's own.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

struct CliResult {
    int exitStatus = -1;
    bool crashed = false;
    QString out;
    QString err;
    QStringList OutLines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

inline QString CliProgram() {
    return QStringLiteral(VARNEL_CLI_PROGRAM);
}

// childSetUp runs in the child between fork and exec (a seccomp filter, say).
inline CliResult RunCli(const QStringList& arguments, int timeoutMs = 60000,
                        const std::function<void()>& childSetUp = {}) {
    QProcess process;
    if (childSetUp) process.setChildProcessModifier(childSetUp);
    process.start(CliProgram(), arguments);
    CliResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "varnel-cli did not finish: " << arguments.join(' ').toStdString();
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitStatus = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// What varnel-cli printed for one phase: its result line ("Sequential write: ...") and the lines
// under it (what the device moved, then the verdict where the disk did not carry the figure),
// and its latency line apart.
struct PrintedPhase {
    QString result;
    QStringList under; // the device's line and the verdict's
    QString latency;
    QStringList notes; // a phase too short to trust, a write that allocated as it went
};

// The phases in printed lines; lines before the first phase (the storage line, a run's heading)
// and after the last phase's lines that belong to no phase ("Median of ...") are left out.
inline std::vector<PrintedPhase> PrintedPhases(const QStringList& lines) {
    std::vector<PrintedPhase> phases;
    for (const QString& line : lines) {
        if (line.startsWith("Sequential write: ") || line.startsWith("Sequential read: ") ||
            line.startsWith("Random access: "))
            phases.push_back({line, {}, {}, {}});
        else if (line.startsWith("latency: ") && !phases.empty())
            phases.back().latency = line;
        else if ((line.startsWith("too short to trust: ") || line.startsWith("file space: ")) &&
                 !phases.empty())
            phases.back().notes << line;
        else if (line.startsWith("device") || line.contains(QRegularExpression("^[a-z ]+: ")))
            if (!phases.empty()) phases.back().under << line;
    }
    return phases;
}

// A record file against the documented JSON Schema, by the validator any CMake test can run.
inline void ExpectMeetsTheRecordSchema(const QString& jsonPath) {
    QProcess validator;
    validator.start("python3", {VARNEL_SOURCE_DIR "/tests/support/validate_json_schema.py",
                                VARNEL_SOURCE_DIR "/docs/run-record.schema.json", jsonPath});
    ASSERT_TRUE(validator.waitForFinished(60000));
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString()
                                       << validator.readAllStandardError().toStdString();
}

inline QStringList TestFilesIn(const QString& directory) {
    return QDir(directory).entryList({"VRN*"}, QDir::Files | QDir::Hidden);
}
