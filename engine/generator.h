#pragma once
// The program's pseudo-random generator: one 32-bit linear congruential state, and the fill of a
// buffer with its low bytes. The sequence is the program's own, not the C library's.

#include <cstdint>

// The state becomes seed, and one draw is made and discarded.
void SeedGenerator(std::uint32_t seed);
// Seeds with the calendar time in whole seconds.
void SeedGeneratorWithTime();
// state := state * 22695477 + 1 (mod 2^32); returns bits 16 to 30 of the new state (0..32767).
std::uint32_t DrawRandom();
// Seeds with the time, then stores the low 8 bits of count draws at buffer[0..count-1] and a zero
// byte at buffer[count]. The buffer must hold count + 1 bytes.
void FillRandomBuffer(char* buffer, std::uint32_t count);
// The same fill after seeding with the given calendar seconds.
void FillRandomBufferSeeded(char* buffer, std::uint32_t count, std::uint32_t seedSeconds);
