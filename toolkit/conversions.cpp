/*
 * Both conversions share one parser that returns an empty optional for bad text; StrToInt turns
 * that into an Exception, StrToIntDef into the caller's default. The parser moves a single index
 * past blanks, sign and base prefix, then accumulates digits up to the end.
 */
#include "toolkit/conversions.h"

#include "toolkit/exception.h"

#include <optional>

namespace {

int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseInteger(const QString& text) {
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length && text.at(i) == QLatin1Char(' '))
        ++i;

    bool negative = false;
    if (i < length && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }

    int base = 10;
    if (i < length && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < length && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Catches empty text, a lone sign and a bare "$" or "0x", which would otherwise read as 0.
    if (i == length) return std::nullopt;

    // A negative number may reach one further, down to INT32_MIN.
    const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : std::int64_t{INT32_MAX};
    std::int64_t magnitude = 0;
    for (; i < length; ++i) {
        const int digit = DigitValue(text.at(i));
        // DigitValue also knows hexadecimal letters, so the base check is what refuses "1A" as
        // decimal.
        if (digit < 0 || digit >= base) return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit magnitude cannot overflow: "2147483648" fails
        // here, while "-2147483648" passes.
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::int32_t StrToInt(const QString& text) {
    if (const auto value = ParseInteger(text)) return *value;
    throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue) {
    return ParseInteger(text).value_or(defaultValue);
}
