/*
 * Gives each timed phase its fixed texts and builds the outcome of a failed one.
 */
#include "engine/phase_outcome.h"

const char* PhaseName(TimedPhase phase) {
    switch (phase) {
    case TimedPhase::Write:
        return "write";
    case TimedPhase::Read:
        return "read";
    case TimedPhase::Random:
        return "random";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

const char* PhaseLabel(TimedPhase phase) {
    switch (phase) {
    case TimedPhase::Write:
        return "Sequential write:";
    case TimedPhase::Read:
        return "Sequential read:";
    case TimedPhase::Random:
        return "Random access:";
    }
    return "";
}

PhaseOutcome FailedPhase(PhaseEnd end, DWORD error, bool writing) {
    // Fields not set below keep their defaults: zero times and byte counts, no optional figures.
    PhaseOutcome outcome;
    outcome.end = end;
    outcome.error = error;
    outcome.writing = writing;
    return outcome;
}
