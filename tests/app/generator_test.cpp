// The program's own generator sequence and the buffer fill.
#include "engine/generator.h"

#include <array>
#include <ctime>
#include <gtest/gtest.h>

// Seeding steps the state once and drops that draw: seed 0 gives state 1, whose draw would be 0.
// The next state is 22695478, and 22695478 >> 16 is 346.
TEST(GeneratorTest, SeedZeroDrawsThreeHundredFortySixThenOneHundredThirty) {
    SeedGenerator(0);
    EXPECT_EQ(DrawRandom(), 346u);
    EXPECT_EQ(DrawRandom(), 130u);
}

TEST(GeneratorTest, DrawsFollowTheLinearCongruenceAndStayBelow32768) {
    std::uint32_t state = 12345u * 22695477u + 1u; // the discarded draw after seeding
    SeedGenerator(12345);
    for (int i = 0; i < 1000; ++i) {
        // The unsigned 32-bit product wraps, which gives the congruence its modulus of 2^32.
        state = state * 22695477u + 1u;
        const std::uint32_t draw = DrawRandom();
        ASSERT_EQ(draw, (state >> 16) & 32767u) << "draw " << i;
        ASSERT_LT(draw, 32768u);
    }
}

TEST(GeneratorTest, FillRandomBufferStoresLowBytesOfDrawsSeededWithTheTimeAndAZero) {
    std::array<char, 5> buffer{};
    std::array<unsigned char, 4> expected{};
    std::time_t before = 0;
    std::time_t after = 0;
    do { // the seed is the time in seconds: retry when the fill straddles a second
        before = std::time(nullptr);
        // A fifth byte still 'x' after the fill would show that no zero was written behind the
        // four random bytes.
        buffer.fill('x');
        FillRandomBuffer(buffer.data(), 4);
        after = std::time(nullptr);
    } while (before != after);
    std::uint32_t state = static_cast<std::uint32_t>(before) * 22695477u + 1u;
    for (unsigned char& byte : expected) {
        state = state * 22695477u + 1u;
        // The cast keeps bits 16 to 23 of the state, so the draw's 15-bit mask makes no difference
        // here.
        byte = static_cast<unsigned char>(state >> 16);
    }
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<unsigned char>(buffer[i]), expected[i]) << "byte " << i;
    EXPECT_EQ(buffer[4], '\0');
}
