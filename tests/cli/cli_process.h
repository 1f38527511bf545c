#pragma once
// The real varnel-cli, run as a child process in a folder of the test's own.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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

inline CliResult RunCli(const QStringList& arguments, int timeoutMs = 60000) {
    QProcess process;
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

inline QStringList TestFilesIn(const QString& directory) {
    return QDir(directory).entryList({"VRN*"}, QDir::Files | QDir::Hidden);
}
