/*
 * One pass remembers the first output whose path is "-" and throws at the second, so the error
 * belongs to the later option and its text names the earlier one.
 */
#include "cli/output_streams.h"

#include <CLI/CLI.hpp>

void RefuseTwoOnStandardOutput(std::initializer_list<NamedOutput> outputs) {
    const char* first = nullptr;
    for (const NamedOutput& output : outputs) {
        if (output.path != "-") continue;
        if (first == nullptr) {
            first = output.option;
            continue;
        }
        throw CLI::ValidationError(output.option,
                                   std::string("standard output already carries ") + first +
                                       ", and two outputs there could not be told apart: give "
                                       "one of them a file");
    }
}
