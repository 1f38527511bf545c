#pragma once
// Text-to-number conversions of the toolkit.

#include <QString>
#include <cstdint>

// Optional leading blanks, an optional sign, decimal digits (or hexadecimal after "$" or "0x"),
// within the signed 32-bit range. Anything else raises Exception
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(const QString& text);
// The same value, or defaultValue where StrToInt would raise.
std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue);
