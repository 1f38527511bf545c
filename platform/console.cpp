#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

// A signal handler can reach nothing else: the receiver the program named. The program may name
// another while signals can arrive, so the name itself is atomic too.
std::atomic<std::atomic<int>*> SignalReceiver{nullptr};
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free);

void OnTerminationSignal(int signalNumber) {
    std::atomic<int>* receiver = SignalReceiver.load();
    if (receiver != nullptr) receiver->store(signalNumber, std::memory_order_relaxed);
}

} // namespace

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> ReadAnswerLine(const std::atomic<int>& stop) {
    std::string line;
    for (;;) {
        if (stop.load(std::memory_order_relaxed) != 0) return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Looks at the stop every tenth of a second: a signal restarts a waiting read.
        if (poll(&input, 1, 100) != 1) continue;
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line += c;
    }
}

void StoreTerminationSignals(std::atomic<int>* received) {
    SignalReceiver.store(received);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A transfer under way finishes; the run looks at the request after it.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signalNumber, &action, nullptr);
}

bool StandardOutputClosed() {
    // A pipe's write end reports an error once its reader is gone; a terminal or file never does.
    pollfd streams[2] = {{STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (poll(streams, 2, 0) <= 0) return false;
    for (const pollfd& stream : streams)
        if ((stream.revents & (POLLERR | POLLHUP)) != 0) return true;
    return false;
}

bool IsBrokenPipe(int signalNumber) {
    return signalNumber == SIGPIPE;
}

void EndByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
    raise(SIGPIPE);
    // Only where SIGPIPE cannot end the process (ignored by force): the same status by hand.
    _exit(128 + SIGPIPE);
}

void RaiseBrokenPipe() {
    raise(SIGPIPE);
}
