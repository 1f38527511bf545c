/*
 * Turns engines into words and back through one switch, so both directions agree.
 */
#include "engine/depth_settings.h"

const char* IoEngineName(IoEngine engine) {
    switch (engine) {
    case IoEngine::Classic:
        return "classic";
    case IoEngine::IoUring:
        return "io_uring";
    case IoEngine::Threads:
        return "threads";
    }
    return "classic";
}

std::optional<IoEngine> IoEngineFromName(const std::string& name) {
    // An engine left out of this list would read back as nullopt.
    for (IoEngine engine : {IoEngine::Classic, IoEngine::IoUring, IoEngine::Threads})
        if (name == IoEngineName(engine)) return engine;
    return std::nullopt;
}
