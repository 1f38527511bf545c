#pragma once
// Where a byte of a text stands as an editor shows it: its line and column, both from 1, the
// column counted in characters of UTF-8 text rather than in bytes.

#include <cstddef>
#include <string>
#include <string_view>

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// The position of the byte at index (0-based); an index past the end stands just after the text.
TextPosition PositionOf(std::string_view text, std::size_t index);

// "line 3, column 14"
std::string PositionText(const TextPosition& position);
