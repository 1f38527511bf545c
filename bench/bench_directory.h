#pragma once
// The directory every contender tests in, and the check that none leaves a test file behind:
// every VRN file (Varnel's), the bare loop's and fio's file that was not there at the start counts
// as left behind.

#include <QSet>
#include <QString>
#include <QStringList>

class BenchDirectory {
public:
    // An empty path: a fresh directory under the temporary directory for large files, the one
    // Varnel itself uses ($TMPDIR, or /var/tmp/), removed at the end. Throws BenchError.
    explicit BenchDirectory(const QString& requested);
    // Deletes whatever was left behind, and the fresh directory.
    ~BenchDirectory();
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;

    QString Path() const { return path_; }
    QString FioFileName() const { return fioFile_; }
    QString BareFileName() const { return bareFile_; }
    // Throws BenchError naming the files, after deleting them, when who left any behind.
    void CheckClean(const QString& who) const;
    // The last check: no test file left, and the fresh directory removed, so it must be empty.
    void Close();

private:
    QStringList Leftovers() const;
    void RemoveLeftovers() const;
    QString path_;
    bool fresh_ = false;
    bool closed_ = false;
    QSet<QString> before_;
    QString fioFile_;
    QString bareFile_;
};
