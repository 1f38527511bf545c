#pragma once
// A real varnel-cli run killed with SIGKILL in the middle of a phase: nothing of the program gets
// to run, so its test file stays behind, as after an out-of-memory kill or a power cut.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/types.h>

enum class KilledPhase { Write, Read, Random };

inline const char* KilledPhaseName(KilledPhase phase) {
    switch (phase) {
    case KilledPhase::Write:
        return "Write";
    case KilledPhase::Read:
        return "Read";
    case KilledPhase::Random:
        return "Random";
    }
    return "";
}

// Cases print as their names, so that test names and messages say which phase it was.
inline void PrintTo(KilledPhase phase, std::ostream* os) {
    *os << KilledPhaseName(phase);
}

// The open(2) access mode of the phase's own descriptor: the one holding the file's flock.
// Write opens for writing only, read for reading only, the random phase in read/write mode for
// both.
inline int AccessModeOf(KilledPhase phase) {
    switch (phase) {
    case KilledPhase::Write:
        return O_WRONLY;
    case KilledPhase::Read:
        return O_RDONLY;
    case KilledPhase::Random:
        return O_RDWR;
    }
    return -1;
}

// The test file a phase of the process holds open right now, with the phase's access mode.
inline std::optional<QString> PhaseFileOf(qint64 pid, int accessMode) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        const QString target = QFileInfo(fds + "/" + fd).symLinkTarget();
        if (!QFileInfo(target).fileName().startsWith(QLatin1String("VRN"))) continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = info.readAll();
        if (!text.contains("FLOCK")) continue;
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("flags:") &&
                (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) == accessMode)
                return target;
    }
    return std::nullopt;
}

// A running varnel-cli. By default each phase lasts a while: direct I/O in 4 KB blocks makes
// even the random phase take many system calls.
class CliRun {
public:
    CliRun(const QString& program, const QString& directory, int sizeMB = 48) {
        process_.start(program, {"--size-mb", QString::number(sizeMB), "--block-kb", "4",
                                 "--random", "rw", "--dir", directory});
        process_.waitForStarted();
    }
    ~CliRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    CliRun(const CliRun&) = delete;
    CliRun& operator=(const CliRun&) = delete;

    qint64 Pid() const { return process_.processId(); }
    bool Running() const { return process_.state() == QProcess::Running; }
    QString Errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

    // Waits until the phase has its file open, then kills the process at once; the file's path,
    // or nothing when the phase was not seen within the time.
    std::optional<QString> KillIn(KilledPhase phase, int timeoutMs = 60000) {
        QElapsedTimer waited;
        waited.start();
        while (Running() && waited.elapsed() < timeoutMs) {
            if (const auto file = PhaseFileOf(Pid(), AccessModeOf(phase))) {
                ::kill(static_cast<pid_t>(Pid()), SIGKILL);
                process_.waitForFinished();
                return file;
            }
            // /proc is polled: a phase gives no other sign to a process outside.
            QThread::usleep(200);
        }
        return std::nullopt;
    }

    // Waits until the test file exists and is open for its write phase.
    bool WaitUntilWriting(int timeoutMs = 60000) {
        QElapsedTimer waited;
        waited.start();
        while (Running() && waited.elapsed() < timeoutMs) {
            if (PhaseFileOf(Pid(), O_WRONLY)) return true;
            QThread::usleep(200);
        }
        return false;
    }

private:
    QProcess process_;
};
