#pragma once
// The bare loop beside the window's run, in its process and on the same device memory. Two files
// written alike can read at speeds far apart on a RAM device (where the memory behind them lies),
// so the bare loop reads Varnel's own test file: a hard link keeps it once the window announces
// its read phase. Each of the bare loop's read and random phases runs just before Varnel's phase
// of that kind (first) or just after it, at the window's messages, outside Varnel's timed
// intervals. Its write phase writes a file of its own, before the window's run or after it.

#include "bench/bare_loop.h"

#include <QSet>
#include <QString>
#include <optional>

class BareBesideWindow {
public:
    // directory: where the window tests; ownFile: the bare loop's own file, in it.
    BareBesideWindow(const QString& directory, const QString& ownFile, bool first,
                     const RunSizes& sizes, bool randomReadWrite, int nice);
    // Removes the kept file and the bare loop's own, whatever happened.
    ~BareBesideWindow();
    BareBesideWindow(const BareBesideWindow&) = delete;
    BareBesideWindow& operator=(const BareBesideWindow&) = delete;

    // Just before the click on Run.
    void BeforeRun();
    // When the window announces a phase (kWritePhase..kRandomPhase). Runs inside the window's
    // click, so it throws nothing: a failure is kept for Result.
    void AtPhaseAnnounced(int phase);
    // Once the window is idle again.
    void AfterRun();
    // The bare loop's figures; throws BenchError when one of its phases failed.
    ToolRun Result() const;
    // The CPU time of its phases so far, failed or not.
    double CpuSeconds() const { return loop_.CpuSeconds(); }

private:
    template <typename Step> void Guarded(const Step& step);
    void KeepVarnelFile();

    QString directory_;
    QString ownFile_;
    QString keptFile_;
    bool first_;
    BareLoop loop_;
    QSet<QString> filesBefore_;
    bool kept_ = false;
    std::optional<QString> error_;
};
