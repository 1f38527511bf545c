/*
 * Produces a repeatable sequence from one state that draws and buffer fills share, so a fill
 * reseeds what later draws continue.
 */
#include "engine/generator.h"

#include <ctime>

namespace {
std::uint32_t GeneratorState = 0;

std::uint32_t Advance() {
    // Unsigned arithmetic wraps mod 2^32. After seed 0 the discarded draw leaves state 1; the next
    // state is 22695478, which draws 346.
    GeneratorState = GeneratorState * 22695477u + 1u;
    return GeneratorState >> 16;
}
} // namespace

void SeedGenerator(std::uint32_t seed) {
    GeneratorState = seed;
    Advance();
}

void SeedGeneratorWithTime() {
    SeedGenerator(static_cast<std::uint32_t>(std::time(nullptr)));
}

std::uint32_t DrawRandom() {
    return Advance() & 32767u;
}

void FillRandomBuffer(char* buffer, std::uint32_t count) {
    FillRandomBufferSeeded(buffer, count, static_cast<std::uint32_t>(std::time(nullptr)));
}

void FillRandomBufferSeeded(char* buffer, std::uint32_t count, std::uint32_t seedSeconds) {
    SeedGenerator(seedSeconds);
    for (std::uint32_t i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(Advance() & 0xFFu);
    buffer[count] = 0;
}
