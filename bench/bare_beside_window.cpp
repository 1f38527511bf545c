/*
 * Fits the bare loop's three phases around one window run, so that both read the same file. The
 * caller goes through BeforeRun, AtPhaseAnnounced for each phase, AfterRun and then Result. With
 * first_ set, the loop writes before the run and does its read and random phases as the window
 * announces its own. Otherwise each comes one stage later: the read at the random announcement,
 * the random phase and the write after the run. The first failure is held in error_, and Result
 * throws it.
 */
#include "bench/bare_beside_window.h"

#include "bench/bench_error.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QSet<QString> VarnelFilesIn(const QString& directory) {
    const QStringList names = QDir(directory).entryList({"VRN*"}, QDir::Files);
    return {names.begin(), names.end()};
}

} // namespace

BareBesideWindow::BareBesideWindow(const QString& directory, const QString& ownFile, bool first,
                                   const RunSizes& sizes, bool randomReadWrite, int nice)
    : directory_(directory), ownFile_(ownFile), keptFile_(ownFile + ".varnel"), first_(first),
      loop_(sizes, randomReadWrite, nice) {}

BareBesideWindow::~BareBesideWindow() {
    QFile::remove(keptFile_);
    QFile::remove(ownFile_);
}

// Once a step has failed, all later ones are skipped, so error_ keeps the first cause and no phase
// runs on a file that was never kept.
template <typename Step> void BareBesideWindow::Guarded(const Step& step) {
    if (error_) return;
    try {
        step();
    } catch (const std::exception& error) {
        error_ = QString::fromStdString(error.what());
    }
}

void BareBesideWindow::BeforeRun() {
    // Taken in both orders, because KeepVarnelFile finds the new file by subtracting this set.
    filesBefore_ = VarnelFilesIn(directory_);
    if (!first_) return;
    Guarded([&] {
        loop_.Write(ownFile_);
        QFile::remove(ownFile_);
    });
}

// The test file is Varnel's only new VRN file; a second name for it outlives Varnel's deleting it.
void BareBesideWindow::KeepVarnelFile() {
    const QSet<QString> added = VarnelFilesIn(directory_) - filesBefore_;
    if (added.size() != 1)
        throw BenchError(
            QString("The bare loop found %1 new test files of Varnel's in %2, not one.")
                .arg(added.size())
                .arg(directory_));
    const QByteArray from = (directory_ + '/' + *added.begin()).toLocal8Bit();
    // A hard link works only within one filesystem; keptFile_ is ownFile_ with a suffix, so it
    // lies in the tested directory too.
    if (link(from.constData(), keptFile_.toLocal8Bit().constData()) != 0)
        throw BenchError(QString("The bare loop cannot keep Varnel's test file: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
    kept_ = true;
}

void BareBesideWindow::AtPhaseAnnounced(int phase) {
    Guarded([&] {
        if (phase == kReadPhase) {
            KeepVarnelFile();
            if (first_) loop_.Read(keptFile_);
        } else if (phase == kRandomPhase) {
            if (first_)
                loop_.Random(keptFile_);
            else
                loop_.Read(keptFile_);
        }
    });
}

void BareBesideWindow::AfterRun() {
    Guarded([&] {
        // kept_ is still false when no read phase was announced, and then there is no file for the
        // random phase below.
        if (!kept_) throw BenchError("The window's run ended before its read phase.");
        if (!first_) loop_.Random(keptFile_);
        // The link goes before the write, so that it no longer holds the old file's blocks while a
        // new file of the same size is written.
        QFile::remove(keptFile_);
        if (!first_) {
            loop_.Write(ownFile_);
            QFile::remove(ownFile_);
        }
    });
}

ToolRun BareBesideWindow::Result() const {
    if (error_) throw BenchError(*error_);
    return loop_.Result();
}
