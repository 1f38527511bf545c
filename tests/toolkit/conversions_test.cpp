/*
 * Runs StrToInt and StrToIntDef over two shared tables, one of texts they must read and one of
 * texts they must refuse.
 */
#include "toolkit/conversions.h"
#include "toolkit/exception.h"

#include <gtest/gtest.h>

namespace {

struct Valid {
    const char* text;
    std::int32_t value;
};

// Leading spaces and one sign are accepted, and the sign stands before the hexadecimal prefix:
// "-$10" is minus 1 * 16, so -16.
const Valid kValid[] = {
    {"0", 0},
    {"42", 42},
    {" 42", 42},
    {"   42", 42},
    {"-7", -7},
    {"+7", 7},
    {" -7", -7},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"$1F", 31},
    {"$1f", 31},
    {"0x1f", 31},
    {"0X1F", 31},
    {"-$10", -16},
    {"$7FFFFFFF", 2147483647},
};

// Spaces are refused after the number and after the sign, though allowed in front. "$80000000" is
// 2147483648, one above the largest value, and must be refused, not wrapped to a negative number.
const char* const kInvalid[] = {
    "",    " ",   "1 2", "12 ", "abc",       "2147483648", "-2147483649", "99999999999",
    "-",   "+",   "- 7", "$",   "0x",        "$G",         "0x1g",        "1.5",
    "1e3", "12a", "x1",  "--1", "$80000000",
};

TEST(StrToInt, ReadsDecimalAndHexadecimalNumbers) {
    for (const Valid& c : kValid) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.value);
        // No row has the value -99, so a fallback to the default cannot pass for a correct result.
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -99), c.value);
    }
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
    for (const char* text : kInvalid) {
        SCOPED_TRACE(text);
        const QString expected = QStringLiteral("'%1' is not a valid integer value").arg(text);
        try {
            StrToInt(QString::fromLatin1(text));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

TEST(StrToInt, DefaultStandsInForAnInvalidText) {
    for (const char* text : kInvalid) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(text), 64), 64);
    }
}

} // namespace
