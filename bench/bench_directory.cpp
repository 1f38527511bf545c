/*
 * Settles on the directory to test in, names the files of the bare loop and fio there, and tracks
 * which test files appear. The constructor records the matching names already present in before_;
 * Leftovers is the difference between that record and a new listing, so files from earlier are
 * neither reported nor deleted. CheckClean can be called after each contender, and Close once at
 * the end. Without a completed Close, the destructor cleans up quietly.
 */
#include "bench/bench_directory.h"

#include "bench/bench_error.h"
#include "platform/file_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace {

QSet<QString> TestFilesIn(const QString& path) {
    const QStringList names =
        QDir(path).entryList({"VRN*", "varnel-bench-fio-*", "varnel-bench-bare-*"},
                             QDir::Files | QDir::Hidden | QDir::System);
    return {names.begin(), names.end()};
}

} // namespace

BenchDirectory::BenchDirectory(const QString& requested) {
    if (requested.isEmpty()) {
        char tempPath[MAX_PATH] = {};
        if (GetTempPathA(MAX_PATH, tempPath) >= MAX_PATH)
            throw BenchError("The temporary directory's path is too long.");
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, which
        // afterwards holds the real path.
        QByteArray pattern = QByteArray(tempPath) + "varnel-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw BenchError("Cannot create a directory under " + QString::fromLocal8Bit(tempPath));
        path_ = QString::fromLocal8Bit(pattern);
        fresh_ = true;
    } else {
        const QFileInfo info(requested);
        if (!info.isDir()) throw BenchError(requested + " is not a directory.");
        path_ = QDir::cleanPath(info.absoluteFilePath());
    }
    before_ = TestFilesIn(path_);
    // The process number keeps the files of two benches in the same directory apart.
    fioFile_ =
        QString("%1/varnel-bench-fio-%2.dat").arg(path_).arg(QCoreApplication::applicationPid());
    bareFile_ =
        QString("%1/varnel-bench-bare-%2.dat").arg(path_).arg(QCoreApplication::applicationPid());
}

BenchDirectory::~BenchDirectory() {
    if (closed_) return;
    RemoveLeftovers();
    // rmdir removes only an empty directory, so a file the patterns do not match keeps the
    // directory in place.
    if (fresh_) QDir().rmdir(path_);
}

void BenchDirectory::Close() {
    CheckClean("The runs");
    // Set after the check and before the removal: if the check throws, the destructor still tidies
    // up, but a failed rmdir is reported here and not tried again.
    closed_ = true;
    if (fresh_ && !QDir().rmdir(path_))
        throw BenchError(
            path_ + " is not empty at the end: " +
            QDir(path_)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                .join(", "));
}

QStringList BenchDirectory::Leftovers() const {
    QStringList names;
    for (const QString& name : TestFilesIn(path_))
        if (!before_.contains(name)) names << name;
    // A set has no fixed order; sorting keeps the error text stable.
    names.sort();
    return names;
}

void BenchDirectory::RemoveLeftovers() const {
    for (const QString& name : Leftovers())
        QFile::remove(path_ + '/' + name);
}

void BenchDirectory::CheckClean(const QString& who) const {
    const QStringList names = Leftovers();
    if (names.isEmpty()) return;
    // The names were taken before this deletion, so the message can still list them, and the next
    // contender starts without these files.
    RemoveLeftovers();
    throw BenchError(who + " left " + names.join(", ") + " behind in " + path_ + ".");
}
