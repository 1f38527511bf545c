#pragma once
// The words a refused command line is answered with: what was wrong and what is accepted, in the
// program's own words rather than the parser's, with the nearest option for a mistyped one.

#include <string>
#include <vector>

namespace CLI {
class App;
class Error;
class Validator;
} // namespace CLI

// The refusal of a parse, as the program says it; the parser's own text where the program has
// nothing better.
std::string RefusalWords(const CLI::App& root, const CLI::Error& error);

// The option a mistyped one most likely meant: one it begins, or the closest by a few letters;
// empty when none is near.
std::string NearestOption(const std::string& given, const std::vector<std::string>& names);

// A number from min to max, said so where it is not.
CLI::Validator InRange(double min, double max);
// One of the keys, said with what it is ("cache mode") where it is not.
CLI::Validator OneOf(const std::vector<std::string>& keys, const std::string& what);
