/*
 * Two CLI11 validators test how a number is spelled before its range is looked at; each returns an
 * empty string to accept.
 */
#include "cli/number_checks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const CLI::Validator kWholeNumber(
    [](const std::string& text) -> std::string {
        // The search starts after a leading minus, so "-5" passes, while a lone "-" leaves nothing
        // to search and needs its own test.
        const bool digits =
            !text.empty() &&
            text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
            text != "-";
        return digits ? std::string() : text + " is no number: give a whole number";
    },
    "NUMBER");

const CLI::Validator kFiniteNumber(
    [](const std::string& text) -> std::string {
        // Plain decimals only: strtod would take nan, inf and hexadecimal as well.
        const bool decimal =
            !text.empty() && text.find_first_not_of("0123456789.-+eE") == std::string::npos;
        char* end = nullptr;
        // strtod sets errno for 1e999 but does not clear it after a success.
        errno = 0;
        const double value = decimal ? std::strtod(text.c_str(), &end) : 0;
        const bool finite =
            decimal && end != text.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
        return finite ? std::string() : text + " is no number: give a number, fractions allowed";
    },
    "NUMBER");
