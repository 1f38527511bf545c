#pragma once
// Where the bench's file tests make their directories: direct I/O needs a disk, not the
// memory-backed /tmp some machines have.

#include <QByteArray>
#include <QString>

inline QString DiskTemporaryDirectory() {
    const QByteArray tmpdir = qgetenv("TMPDIR");
    return tmpdir.isEmpty() ? QStringLiteral("/var/tmp") : QString::fromLocal8Bit(tmpdir);
}
