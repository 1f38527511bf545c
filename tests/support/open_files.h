#pragma once
// How this process has a file open right now, read from /proc: lets a test check the flags a
// phase opened its file with while the phase runs.

#include <QString>
#include <optional>

struct OpenFileState {
    int flags = 0; // the open(2) flags, O_DIRECT and the access mode among them
};

// The state of the first descriptor of this process that refers to the path, if any, other than
// a run's live mark.
std::optional<OpenFileState> OpenStateOf(const QString& path);
