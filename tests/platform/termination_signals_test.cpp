// SIGINT, SIGTERM and SIGHUP arrive on the event loop instead of ending the process.
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

// The watcher must exist before the signals are raised, since their default action ends the
// process. The deadline turns a lost signal into a failed comparison instead of a hang, and
// comparing whole vectors checks the order too.
TEST(PlatformTerminationSignals, EachSignalIsDeliveredOnTheEventLoop) {
    TerminationSignals watcher;
    std::vector<int> received;
    QObject::connect(&watcher, &TerminationSignals::Received,
                     [&](int signalNumber) { received.push_back(signalNumber); });
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ASSERT_EQ(raise(signalNumber), 0);
    const QDeadlineTimer deadline(10000);
    while (received.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(received, (std::vector<int>{SIGINT, SIGTERM, SIGHUP}));
}
