/*
 * Finds the line and column of a byte by scanning from the start of the text.
 */
#include "engine/text_position.h"

namespace {

// A byte that continues a UTF-8 sequence begins no character of its own.
bool ContinuesACharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

TextPosition PositionOf(std::string_view text, std::size_t index) {
    if (index > text.size()) index = text.size();
    TextPosition position;
    for (std::size_t i = 0; i < index; ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else if (!ContinuesACharacter(text[i])) {
            ++position.column;
        }
    }
    return position;
}

std::string PositionText(const TextPosition& position) {
    return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}
