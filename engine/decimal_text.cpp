/*
 * Prints a double through std::to_chars and reads that same text back, so the rounded number
 * matches the printed one.
 */
#include "engine/decimal_text.h"

#include <charconv>

std::string FixedDecimal(double value, int decimals) {
    // The largest double has 309 digits before the point, which leaves room for 89 decimals.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

double RoundedDecimal(double value, int decimals) {
    const std::string text = FixedDecimal(value, decimals);
    double rounded = value;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}
