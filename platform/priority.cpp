// The scheduling priority of the program.
#include "platform/system_api.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/types.h>

namespace {

constexpr int kNormalNice = 0;
constexpr int kHighNice = -10;

// Linux keeps a nice value per thread, so the whole process means every thread in it; threads
// started later inherit from their creator.
int SetNiceOfEveryThread(int nice) {
    if (setpriority(PRIO_PROCESS, 0, nice) != 0) return errno;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 0; // the calling thread at least has it
    int firstError = 0;
    while (const dirent* entry = readdir(tasks)) {
        char* end = nullptr;
        const long threadId = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        // A thread may end between listing and setting; that is not a refusal.
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) != 0 && errno != ESRCH &&
            firstError == 0)
            firstError = errno;
    }
    closedir(tasks);
    return firstError;
}

} // namespace

PROCESS GetCurrentProcess() {
    return 0;
}

BOOL SetPriorityClass(PROCESS process, DWORD priorityClass) {
    int nice;
    if (priorityClass == HIGH_PRIORITY_CLASS)
        nice = kHighNice;
    else if (priorityClass == NORMAL_PRIORITY_CLASS)
        nice = kNormalNice;
    else {
        SetLastError(EINVAL);
        return FALSE;
    }

    int error = 0;
    if (process == GetCurrentProcess())
        error = SetNiceOfEveryThread(nice);
    else if (setpriority(PRIO_PROCESS, static_cast<id_t>(process), nice) != 0)
        error = errno;
    if (error != 0) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return TRUE;
}
