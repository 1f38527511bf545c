#include "platform/console.h"

#include <csignal>
#include <unistd.h>

namespace {

// A signal handler can reach nothing else: the receiver the program named.
std::atomic<int>* SignalReceiver = nullptr;

void OnTerminationSignal(int signalNumber) {
    if (SignalReceiver != nullptr) SignalReceiver->store(signalNumber, std::memory_order_relaxed);
}

} // namespace

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void StoreTerminationSignals(std::atomic<int>* received) {
    SignalReceiver = received;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A transfer under way finishes; the run looks at the request after it.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}
