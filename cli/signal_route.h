#pragma once
// Termination signals go to the running run's own stop request while it runs, and back to the
// program's between runs, carrying a signal that arrived along.

#include "engine/stop_request.h"
#include "platform/console.h"

class SignalRoute {
public:
    SignalRoute(StopRequest& run, StopRequest& program) : run_(run), program_(program) {
        StoreTerminationSignals(&run_.CauseStorage());
        if (program_.Requested()) run_.Request(program_.Cause());
    }
    ~SignalRoute() {
        StoreTerminationSignals(&program_.CauseStorage());
        if (run_.Requested()) program_.Request(run_.Cause());
    }
    SignalRoute(const SignalRoute&) = delete;
    SignalRoute& operator=(const SignalRoute&) = delete;

private:
    StopRequest& run_;
    StopRequest& program_;
};
