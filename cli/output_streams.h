#pragma once
// Standard output carries one output: two there, one after the other, would leave neither
// readable by the program that reads them.

#include <initializer_list>
#include <string>

struct NamedOutput {
    const char* option;      // "--json"
    const std::string& path; // "-" for standard output
};

// Throws CLI::ValidationError naming the first two options that both chose standard output.
void RefuseTwoOnStandardOutput(std::initializer_list<NamedOutput> outputs);
