// The test seam that reports opens and flushes.
#include "platform/file_object.h"

#include <utility>

namespace {
// Keeps one process-wide callback in a function-local static, built on first use; setting it
// replaces the previous one, and reporting does nothing while it is empty.
std::function<void(const FileEvent&)>& Observer() {
    static std::function<void(const FileEvent&)> observer;
    return observer;
}
} // namespace

void SetFileEventObserverForTesting(std::function<void(const FileEvent&)> observer) {
    Observer() = std::move(observer);
}

void ReportFileEvent(FileEvent::Kind kind, const FileObject& file) {
    if (Observer()) Observer()({kind, file.fileName, file.info});
}
