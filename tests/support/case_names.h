#pragma once
// Readable names for the cases of a parameterised test: the case as it prints, turned into the
// letters, digits and underscores a test name may hold. Without one, a ctest name ends in the
// case's raw bytes.

#include <gtest/gtest.h>
#include <sstream>
#include <string>

// "size [20] block []" -> "size_20_block_"; an empty text -> "Empty".
inline std::string CaseName(const std::string& text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            if (gap && !name.empty()) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    if (gap && !name.empty()) name += '_';
    return name.empty() ? "Empty" : name;
}

// The name generator for cases that print themselves (operator<<).
struct PrintedCaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::ostringstream text;
        text << info.param;
        return CaseName(text.str());
    }
};
