#pragma once
// Decimal figures as the result lines print them, independent of the locale: the text with a
// fixed number of decimals, and the double nearest to that text, which a JSON writer prints
// without a binary tail (83.0, not 82.99999237060547).

#include <string>

// "83.0" for 82.99999237 with one decimal; rounded as printf rounds it.
std::string FixedDecimal(double value, int decimals);

// The double nearest to FixedDecimal(value, decimals).
double RoundedDecimal(double value, int decimals);
