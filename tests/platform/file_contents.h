#pragma once
// Reading and writing whole small files behind the platform layer's back, to check its work.

#include <fstream>
#include <iterator>
#include <string>

inline void WriteWholeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
