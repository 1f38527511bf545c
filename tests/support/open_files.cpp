/*
 * Searches this process's descriptors in /proc for one that refers to the given file and returns
 * its open flags.
 */
#include "support/open_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<OpenFileState> OpenStateOf(const QString& path) {
    // The descriptor links show resolved paths, so the path is resolved before comparing.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QStringList descriptors = QDir("/proc/self/fd").entryList(QDir::Files | QDir::System);
    for (const QString& fd : descriptors) {
        if (QFileInfo("/proc/self/fd/" + fd).symLinkTarget() != target) continue;
        QFile info("/proc/self/fdinfo/" + fd);
        if (!info.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = info.readAll();
        // The run's live mark, a record lock held from creation to deletion, is not a phase's.
        if (text.contains("OFDLCK")) continue;
        // The kernel prints the flags in octal, hence base 8.
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("flags:"))
                return OpenFileState{line.mid(6).trimmed().toInt(nullptr, 8)};
    }
    return std::nullopt;
}
