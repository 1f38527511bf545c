#include "platform/console.h"

#include <csignal>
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
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}
