#pragma once
// Paces a timed phase's visible work: the gauge and the message pump run on every n-th step only,
// on every step below 200 steps and 100 to 150 times a phase from there on.

#include "toolkit/gauge.h"

#include <cstdint>

class PhasePacer {
public:
    PhasePacer(TCGauge* gauge, std::int32_t stepCount);
    // After step i: shows it on the gauge and lets waiting events run, when it is due.
    void Step(std::int32_t i) {
        if (i % interval_ == 0) ShowAndPump(i);
    }
    std::int32_t Interval() const { return interval_; }

private:
    void ShowAndPump(std::int32_t i);
    TCGauge* gauge_;
    std::int32_t interval_;
};
