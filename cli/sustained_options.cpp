/*
 * Declares the sustained subcommand's options and ties each to a field of SustainedOptions, which
 * CLI11 fills while it parses. An option left out leaves its field at the initial value the struct
 * gives it. Cache() then turns the checked cache name into a CacheMode.
 */
#include "cli/sustained_options.h"

#include "cli/number_checks.h"
#include "cli/refusal_words.h"

#include <CLI/CLI.hpp>

// Any name but the two tested here gives Disabled, so a mode added to the --cache check needs a
// branch here as well.
CacheMode SustainedOptions::Cache() const {
    if (cacheName == "enabled") return CacheMode::Enabled;
    if (cacheName == "temp") return CacheMode::Temp;
    return CacheMode::Disabled;
}

// The parser keeps references to the fields of options, so that object must outlive the parse; app
// owns the returned subcommand.
CLI::App* AddSustainedCommand(CLI::App& app, SustainedOptions& options) {
    CLI::App* command = app.add_subcommand(
        "sustained", "Write one test file across the folder's free space (less a reserve) to "
                     "find where the disk's speed falls, and say it in one sentence");
    command->add_option("--dir", options.directory,
                        "Folder of the test file (default: the folder for large temporary files)");
    // Checks run in the order they are added: kWholeNumber sees the text before InRange does.
    command->add_option("--block-kb", options.blockKB, "Block size in KB (default: 1024)")
        ->check(kWholeNumber)
        ->check(InRange(1, kLargestBlockSizeKB));
    // sizeMB holds no value when the option is absent, which is how "no cap" differs from any
    // number given.
    command
        ->add_option("--size-mb", options.sizeMB,
                     "Write at most this many MB (default: the free space less the larger of "
                     "10 % of the file system and 2 GiB)")
        ->check(kWholeNumber)
        ->check(InRange(1, kLargestTestSizeMB));
    command
        ->add_option("--cache", options.cacheName,
                     "How the file cache takes part (default: disabled, direct I/O)")
        ->check(OneOf({"disabled", "enabled", "temp"}, "cache mode"));
    command
        ->add_option("--depth", options.depth.depth,
                     "Writes in flight on each thread (default: 1, one at a time)")
        ->check(kWholeNumber)
        ->check(InRange(1, kMaxDepth));
    command
        ->add_option("--threads", options.depth.threads,
                     "Threads, each writing its slice of the file with --depth writes in flight "
                     "(default: 1)")
        ->check(kWholeNumber)
        ->check(InRange(1, kMaxThreads));
    command->add_flag("--yes", options.yes, "Go on without asking (needed without a terminal)");
    command->add_option("--json", options.jsonPath,
                        "Write the record (kind sustained) as JSON to FILE, - for standard output");
    command->add_option("--csv", options.csvPath,
                        "Write the curve (ms, bytes, GB written, MB/s over each interval) as CSV "
                        "to FILE, - for standard output");
    command->add_flag("--quiet", options.quiet, "No progress line and no result lines");
    return command;
}
