#pragma once
// A drive profile on a thread of its own: the worker runs the engine's profile and reports each
// step through signals, which reach the window queued on the window's thread. It touches no
// widget. The window asks it to stop through the profile's stop request, from its own thread.

#include "engine/profile_run.h"
#include "engine/run_record.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class TProfileWorker : public QObject {
    Q_OBJECT

public:
    // A profile of the folder with the settings; nothing is written before Run.
    TProfileWorker(std::string directory, const ProfileSettings& settings);
    ~TProfileWorker() override;

    // On the worker's thread: fills the file, measures every figure, deletes the file, and ends
    // with Finished.
    void Run();
    // From any thread: the running figure stops within a fraction of a second, no other starts.
    void Stop();

signals:
    // Writing the test file in full before the first figure.
    void Filling(quint64 fileBytes);
    // A figure begins; index counts from 0 up to count - 1.
    void FigureStarting(const QString& name, int index, int count);
    // About every 100 ms: the share of the job done (0 to 1000) and, for a figure, the time left.
    void Progress(int permille, quint32 leftMs);
    void FigureFinished(const ProfileFigureRecord& figure);
    // The profile has ended and its file is gone: its record (every figure measured, or those
    // before a stop or a failure) and, after a failure, what went wrong in a sentence.
    void Finished(const RunRecord& record, const QString& failure);

private:
    std::string directory_;
    ProfileSettings settings_;
    std::unique_ptr<ProfileRun> profile_;
};
