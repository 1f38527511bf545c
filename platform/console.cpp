#include "platform/console.h"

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
    pollfd output{STDOUT_FILENO, 0, 0};
    return poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0;
}

void RaiseBrokenPipe() {
    raise(SIGPIPE);
}
