/*
 * Scales the gauge to a phase's steps and, on due steps, updates it and pumps events.
 */
#include "engine/phase_pacer.h"

#include "toolkit/application.h"

#include <algorithm>

// 250 steps give interval 2; the minimum of 1 keeps Step's modulo from dividing by zero.
PhasePacer::PhasePacer(TCGauge* gauge, std::int32_t stepCount)
    : gauge_(gauge), interval_(std::max<std::int32_t>(stepCount / 100, 1)) {
    gauge_->SetMaxValue(stepCount - 1);
}

void PhasePacer::ShowAndPump(std::int32_t i) {
    gauge_->SetProgress(i);
    Application->ProcessMessages();
}
