/*
 * Carries a signal from its handler to the Qt event loop as one byte over a socket pair: the
 * handler writes the signal's number, the notifier wakes ReadPending, and that emits Received.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
// The handler may only write to a descriptor; the event loop reads the other end.
int SignalSockets[2] = {-1, -1};

void OnSignal(int signalNumber) {
    // The handler can interrupt code between a failed call and its look at errno, so write must
    // leave no trace there.
    const int savedErrno = errno;
    const auto byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(SignalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalSockets);
    notifier_ = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadPending);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // Handlers go first, so that none writes to a closed descriptor; the notifier goes before the
    // socket it watches.
    for (int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete notifier_;
    for (int& socket : SignalSockets) {
        close(socket);
        socket = -1;
    }
}

void TerminationSignals::ReadPending() {
    char byte = 0;
    // The socket is non-blocking, so read fails once drained and ends the loop.
    while (read(SignalSockets[1], &byte, 1) == 1)
        emit Received(byte);
}
