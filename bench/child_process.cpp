/*
 * Starts a program with posix_spawn, waits for it, and returns how it ended together with its
 * output and resource usage. RunChildProcess points the child's output at two files in memory and
 * reads them back once wait4 has reported the end. Failures to set up or start are thrown, while a
 * child that fails is an ordinary result for the caller to inspect. The interrupt handler only
 * sets a process-wide flag, so callers have to ask InterruptRequested between children.
 */
#include "bench/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A type that a signal handler may write. It is set and never cleared, so an interrupt stays in
// force for the rest of the process.
volatile std::sig_atomic_t interrupted = 0;

void NoteInterrupt(int) {
    interrupted = 1;
}

std::runtime_error SystemError(const std::string& what, int errorCode) {
    return std::runtime_error(what + ": " + std::strerror(errorCode));
}

// A file in memory for what a child prints: no pipe to drain while it runs, no file on disk.
class CaptureFile {
public:
    // Close-on-exec keeps this descriptor out of the child, which only gets the copies made by
    // dup2; those do not inherit the flag.
    explicit CaptureFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
        if (fd_ < 0) throw SystemError("memfd_create", errno);
    }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    ~CaptureFile() { close(fd_); }
    int Fd() const { return fd_; }

    // Reads with an offset of its own. The child's copy of the descriptor shares the file
    // position, which its writing has moved to the end, so a plain read would find nothing.
    std::string Contents() const {
        std::string text;
        char chunk[4096];
        off_t offset = 0;
        for (;;) {
            const ssize_t got = pread(fd_, chunk, sizeof chunk, offset);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(chunk, static_cast<std::size_t>(got));
            offset += got;
        }
        return text;
    }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Drops an inherited entry before adding its override, because with two entries of one name it is
// not certain which the child would see. HOME=/root with an override of /tmp leaves a single
// HOME=/tmp.
std::vector<std::string> EnvironmentWith(const EnvironmentOverrides& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [overrideName, value] : overrides)
            replaced = replaced || overrideName == name;
        if (!replaced) entries.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        entries.push_back(name + "=" + value);
    return entries;
}

// The pointers borrow the strings' own buffers, so texts must stay alive and unchanged until the
// spawn is done. The closing null marks the end of the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Trailing newlines are skipped first so they do not count as lines: the last two lines of
// "a\nb\nc\n" are "b\nc". A text with fewer lines is returned from its start.
std::string LastLines(const std::string& text, int lineCount) {
    std::size_t start = text.size();
    while (start > 0 && (text[start - 1] == '\n'))
        --start;
    const std::size_t end = start;
    for (int found = 0; start > 0; --start) {
        if (text[start - 1] == '\n' && ++found == lineCount) break;
    }
    return text.substr(start, end - start);
}

} // namespace

double ChildProcessResult::CpuSeconds() const {
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string ChildProcessResult::Describe() const {
    std::string text = signalNumber != 0 ? "signal " + std::to_string(signalNumber)
                                         : "exit code " + std::to_string(exitCode);
    const std::string tail = LastLines(errors, 5);
    if (!tail.empty()) text += ":\n" + tail;
    return text;
}

ChildProcessResult RunChildProcess(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const EnvironmentOverrides& environment) {
    CaptureFile output("child-stdout");
    CaptureFile errors("child-stderr");
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.Get(), output.Fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.Get(), errors.Fd(), STDERR_FILENO);

    // By convention the first argument is the program's own name.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = EnvironmentWith(environment);
    const std::vector<char*> argv = Pointers(argumentTexts);
    const std::vector<char*> envp = Pointers(environmentTexts);

    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    const int spawned =
        searchPath
            ? posix_spawnp(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), envp.data())
            : posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, argv.data(), envp.data());
    // posix_spawn returns its error code instead of setting errno, so the returned value is what
    // gets reported.
    if (spawned != 0) throw SystemError("cannot start " + program, spawned);

    ChildProcessResult result;
    int status = 0;
    // An interrupt reaches the child too; its end is still waited for and accounted.
    while (wait4(pid, &status, 0, &result.usage) < 0) {
        if (errno != EINTR) throw SystemError("wait4", errno);
    }
    // Only one of the two applies, so the other field keeps its default: exit code -1 after a
    // signal, signal 0 after a normal exit.
    if (WIFSIGNALED(status)) result.signalNumber = WTERMSIG(status);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.output = output.Contents();
    result.errors = errors.Contents();
    return result;
}

void InstallInterruptHandler() {
    // The flags stay zero, so without SA_RESTART a signal makes wait4 return with EINTR and its
    // loop waits again. A handler is not kept across exec, so the child starts with the default
    // action for these signals.
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
    return interrupted != 0;
}
