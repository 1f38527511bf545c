// The Drive profile's time left: tenths of a second, rounded up.
#include "app/seconds_left.h"

#include <gtest/gtest.h>

namespace {

TEST(SecondsLeft, AreTenthsRoundedUp) {
    const struct {
        quint32 leftMs;
        const char* text;
    } cases[] = {{0, "0.0 s left"},      {1, "0.1 s left"},         {100, "0.1 s left"},
                 {101, "0.2 s left"},    {2350, "2.4 s left"},      {59901, "60.0 s left"},
                 {60000, "60.0 s left"}, {3600000, "3600.0 s left"}};
    for (const auto& c : cases)
        EXPECT_EQ(SecondsLeftText(c.leftMs).toStdString(), c.text) << c.leftMs;
}

} // namespace
