/*
 * Turns the command line into CliOptions or into an exit code. CLI11 parses the options and checks
 * single values; ParseOptions then applies the rules that span several options, since these can be
 * given in any order. After that the commands part ways: compare and sustained return early with
 * what they need, while a plain run and a profile go on to have their defaults filled in and their
 * folder checked. Results without options mean that the caller should leave with the given code: 0
 * after help or version, 2 after a refusal, whose message has been printed by then.
 */
#include "cli/cli_options.h"

#include "cli/number_checks.h"
#include "cli/output_streams.h"
#include "cli/refusal_words.h"

#include "engine/free_memory.h"
#include "engine/profile_figures.h"
#include "engine/record_names.h"
#include "engine/run_record.h"
#include "platform/file_api.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kRefused = 2;

// The window's default: the available memory, three times it when the cache takes part.
std::int32_t DefaultTestSizeMB(CacheMode mode) {
    // With 8000 MB available the default is 8000 MB with the cache disabled and 24000 MB in the
    // other modes. The clamp works on 64 bits and comes before the cast, so a machine with very
    // much memory gets the largest allowed size, not an overflowed one.
    const std::uint64_t freeMB = FreeMemoryMB();
    const std::uint64_t sizeMB = mode == CacheMode::Disabled ? freeMB : freeMB * 3;
    return static_cast<std::int32_t>(std::clamp<std::uint64_t>(
        sizeMB, kSmallestTestSizeMB, static_cast<std::uint64_t>(kLargestTestSizeMB)));
}

// Every option of a run, given before a command's word.
constexpr const char* kRunOptions[] = {
    "--dir",      "--size-mb", "--block-kb", "--cache", "--flush",
    "--optimize", "--random",  "--runs",     "--depth", "--threads",
    "--json",     "--text",    "--csv",      "--quiet", "--remove-leftovers"};

// GetTempPathA returns the length without the terminator, 0 on failure, or the size it would need
// when the buffer is too small. The last two both lead to /var/tmp/.
std::string TemporaryDirectory() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, path);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string("/var/tmp/");
}

} // namespace

// The local variables and options are bound to CLI11 by reference, so they hold their defaults
// until app.parse() and the user's values after it. Nothing may be decided from them before that
// call.
ParsedOptions ParseOptions(int argc, char** argv) {
    CliOptions options;
    // Zero stands for "not given" until the default is chosen near the end, which depends on the
    // command and the cache mode.
    std::int32_t sizeMB = 0;
    std::int32_t blockKB = 64;
    bool flush = false;
    bool optimise = false;

    CLI::App app{"Measures the MB/s a disk delivers to a program: a timed sequential write, "
                 "sequential read and random-access phase on one temporary test file.",
                 "varnel-cli"};
    // CLI11 reports a request for the version, like one for help, by throwing from parse(), so it
    // leaves through the catch below with status 0.
    app.set_version_flag("--version", std::string("varnel-cli ") + VARNEL_VERSION);
    // Before the commands are added: each takes the program's words for its refusals.
    app.failure_message(
        [](const CLI::App* root, const CLI::Error& error) { return RefusalWords(*root, error); });
    app.add_option("--size-mb", sizeMB,
                   "Test file size in MB (default: the available memory; three times it when "
                   "the cache takes part)")
        ->check(kWholeNumber)
        ->check(InRange(kSmallestTestSizeMB, kLargestTestSizeMB));
    app.add_option("--block-kb", blockKB, "Block size in KB (default: 64)")
        ->check(kWholeNumber)
        ->check(InRange(1, kLargestBlockSizeKB));
    app.add_option("--dir", options.directory,
                   "Folder of the test file (default: the folder for large temporary files)");
    app.add_option("--cache", options.cacheName,
                   "How the file cache takes part (default: disabled)")
        ->check(OneOf(CacheModeKeys(), "cache mode"));
    // The two flags' pointers are kept so that a later refusal can name the option exactly as
    // CLI11 knows it.
    auto* flushFlag =
        app.add_flag("--flush", flush, "Flush the written file inside the write's time (enabled)");
    auto* optimiseFlag = app.add_flag("--optimize,--optimise", optimise,
                                      "Tell the system the access pattern (enabled)");
    app.add_option("--random", options.randomName, "Random phase: read or rw (default: rw)")
        ->check(OneOf(RandomModeKeys(), "random mode"));
    app.add_option("--depth", options.settings.depth.depth,
                   "Operations in flight on each thread, in all three phases (default: 1)")
        ->check(kWholeNumber)
        ->check(InRange(1, kMaxDepth));
    app.add_option("--threads", options.settings.depth.threads,
                   "Threads, each with its slice of the file and --depth operations in flight "
                   "(default: 1)")
        ->check(kWholeNumber)
        ->check(InRange(1, kMaxThreads));
    app.add_option("--runs", options.runs, "Runs, with the median of each phase (default: 1)")
        ->check(kWholeNumber)
        ->check(InRange(1, kMostRuns));
    app.add_option("--json", options.jsonPath,
                   "Write a JSON report to FILE, - for standard output");
    app.add_option("--text", options.textPath,
                   "Write the results as the text block the window copies to FILE, - for "
                   "standard output");
    app.add_option("--csv", options.csvPath,
                   "Write each phase's samples (ms, bytes, MB/s over the interval) as CSV to FILE, "
                   "- for standard output");
    app.add_flag("--quiet", options.quiet, "No progress line and no result lines");
    app.add_flag("--remove-leftovers", options.removeLeftovers,
                 "Delete the test files that earlier runs left in the folder; alone (with "
                 "--dir at most), it runs no test");
    CLI::App* compare = app.add_subcommand(
        "compare", "Set the median MB/s of run records (--json files) side by side, with what "
                   "differs between them");
    // The number of files is not limited here. A list shorter than two is refused after parsing,
    // with a message that says where such files come from.
    compare->add_option("files", options.compareFiles,
                        "Two or more JSON files; the first is the base");

    CLI::App* profile = app.add_subcommand(
        "profile", "Measure a drive's headline figures, each as a read and a write: sequential "
                   "1 MiB with 8 in flight and one at a time, random 4 KiB with 32 in flight and "
                   "one at a time, on one test file written in full");
    // --dir, --size-mb, --cache, --json, --text, --csv, --quiet and --remove-leftovers are the
    // run's own options, given after the word as well as before it.
    profile->fallthrough();
    profile->footer("It takes the run's --dir, --size-mb (default " +
                    std::to_string(kProfileSizeMBDefault) +
                    "), --cache, --json, --text, --csv, --quiet and --remove-leftovers, before or "
                    "after the word.");
    options.profileSeconds = kProfileSecondsDefault;
    profile
        ->add_option("--seconds", options.profileSeconds,
                     "Each figure's time in seconds, fractions allowed (default: 5)")
        ->check(kFiniteNumber)
        ->check(InRange(kShortestFigureSeconds, kLongestFigureSeconds));
    // This command has options of its own that share names with the run's. Its pointer is kept so
    // that the two sets can be told apart by their counts.
    CLI::App* sustained = AddSustainedCommand(app, options.sustainedOptions);

    // The rules across options throw CLI11's own error type inside this block, so they are printed
    // and turned into an exit code in the same way as the parser's refusals.
    try {
        app.parse(argc, argv);
        if (profile->parsed()) {
            // What a profile sets itself: each figure has its block size, depth and threads.
            for (const char* name : {"--block-kb", "--depth", "--threads", "--random", "--runs",
                                     "--flush", "--optimize"})
                if (app.count(name) > 0)
                    throw CLI::ValidationError(
                        name, "does not apply to a profile, whose figures set their own block "
                              "size, depth and threads");
        }
        // Each parsed() counts as 0 or 1, so a line that names both compare and profile adds up to
        // 2 and is refused.
        if (compare->parsed() + profile->parsed() + sustained->parsed() > 1)
            throw CLI::ValidationError(
                "compare, profile and sustained are commands of their own: give one");
        if (compare->parsed())
            for (const char* name : kRunOptions)
                if (app.count(name) > 0)
                    throw CLI::ValidationError(name, "does not apply to compare, which reads the "
                                                     "records it is given and prints its table");
        // A dash means standard output, and two reports written there would run into each other.
        RefuseTwoOnStandardOutput({{"--json", options.jsonPath},
                                   {"--text", options.textPath},
                                   {"--csv", options.csvPath}});
        // This has to wait until parsing is over, because --cache may come after the flags. When
        // both flags are given, the message names --flush.
        if (options.cacheName != CacheModeKey(CacheMode::Enabled) && (flush || optimise)) {
            const CLI::Option* given = flush ? flushFlag : optimiseFlag;
            throw CLI::ValidationError(given->get_name(),
                                       "only with --cache enabled, not " + options.cacheName);
        }
    } catch (const CLI::ParseError& error) {
        // exit() prints the message and returns CLI11's status. Help and version give 0; all its
        // different error codes become the one refusal code.
        const int status = app.exit(error);
        return {std::nullopt, status == 0 ? 0 : kRefused};
    }

    // Compare returns before the size and folder defaults, as it makes no test file and needs
    // neither.
    if (compare->parsed()) {
        if (options.compareFiles.size() < 2) {
            std::fprintf(stderr,
                         "varnel-cli compare: needs two or more record files (written by "
                         "varnel-cli --json or the window's Save results), the first the base\n");
            return {std::nullopt, kRefused};
        }
        options.compare = true;
        return {options, 0};
    }
    // A sustained write keeps its own option set. What was given before the word is moved into it,
    // and what it cannot honour is refused instead of silently ignored.
    if (sustained->parsed()) {
        // The run's options before the word are the sustained write's where it has them, as a
        // profile takes them; a dropped --dir would write the whole free space of another disk.
        SustainedOptions& chosen = options.sustainedOptions;
        for (const char* name :
             {"--flush", "--optimize", "--random", "--runs", "--text", "--remove-leftovers"})
            if (app.count(name) > 0) {
                std::fprintf(stderr, "%s: does not apply to a sustained write\n", name);
                return {std::nullopt, kRefused};
            }
        // Copies one option across the word and returns false only when it was given on both
        // sides. "--size-mb 500 sustained" takes 500, while "--size-mb 500 sustained --size-mb
        // 600" is refused. An option that was not given is not carried, because the run's default,
        // such as 64 KB blocks, would otherwise overwrite the command's own.
        const auto carried = [&](const char* name, auto carry) {
            if (app.count(name) == 0) return true;
            if (sustained->count(name) > 0) {
                std::fprintf(stderr,
                             "%s: given both before and after \"sustained\"; give it once\n", name);
                return false;
            }
            carry();
            return true;
        };
        // The chain stops at the first false, so one conflict prints one message. An option added
        // to both sets needs its own line here or its value before the word is lost.
        if (!carried("--dir", [&] { chosen.directory = options.directory; }) ||
            !carried("--size-mb", [&] { chosen.sizeMB = sizeMB; }) ||
            !carried("--block-kb", [&] { chosen.blockKB = blockKB; }) ||
            !carried("--cache", [&] { chosen.cacheName = options.cacheName; }) ||
            !carried("--depth", [&] { chosen.depth.depth = options.settings.depth.depth; }) ||
            !carried("--threads", [&] { chosen.depth.threads = options.settings.depth.threads; }) ||
            !carried("--json", [&] { chosen.jsonPath = options.jsonPath; }) ||
            !carried("--csv", [&] { chosen.csvPath = options.csvPath; }) ||
            !carried("--quiet", [&] { chosen.quiet = true; }))
            return {std::nullopt, kRefused};
        // Asked again because the two dashes can stand on different sides of the word, as in
        // "--json - sustained --csv -". The check above saw only the run's own options.
        try {
            RefuseTwoOnStandardOutput({{"--json", chosen.jsonPath}, {"--csv", chosen.csvPath}});
        } catch (const CLI::ParseError& error) {
            app.exit(error);
            return {std::nullopt, kRefused};
        }
        options.sustained = true;
        // The default folder is filled in only after the carrying, so a --dir given before the
        // word still wins.
        if (chosen.directory.empty()) chosen.directory = TemporaryDirectory();
        // The longest path accepted is MAX_PATH - 1 characters, which leaves room for the
        // terminator in a buffer of MAX_PATH.
        if (chosen.directory.size() >= MAX_PATH) {
            std::fprintf(stderr, "--dir: the folder's path is longer than %u characters\n",
                         MAX_PATH - 1);
            return {std::nullopt, kRefused};
        }
        return {options, 0};
    }
    // --remove-leftovers with nothing that shapes a run only cleans the folder: a user who asks
    // for the cleaning does not expect a test of the memory's size to follow.
    if (options.removeLeftovers) {
        // Assumed true until an option in the list proves otherwise. --dir and --quiet are not in
        // it, as they do not ask for a test: "--remove-leftovers --dir /tmp" only cleans, while
        // "--remove-leftovers --runs 3" cleans and measures.
        options.cleanOnly = true;
        for (const char* name :
             {"--size-mb", "--block-kb", "--cache", "--flush", "--optimize", "--random", "--runs",
              "--depth", "--threads", "--json", "--text", "--csv"})
            if (app.count(name) > 0) options.cleanOnly = false;
    }

    options.profile = profile->parsed();
    RunSettings& settings = options.settings;
    // Both names were checked against the keys above.
    settings.cacheMode = CacheModeFromKey(options.cacheName).value_or(CacheMode::Disabled);
    // An explicit size wins, then the profile's fixed default, then the size taken from memory.
    // The cache mode must be set before this point because the last choice reads it.
    settings.testSizeMB = sizeMB != 0       ? sizeMB
                          : options.profile ? kProfileSizeMBDefault
                                            : DefaultTestSizeMB(settings.cacheMode);
    settings.blockSizeKB = blockKB;
    settings.flush = flush;
    settings.optimise = optimise;
    settings.randomReadWrite = RandomReadWriteFromKey(options.randomName).value_or(true);
    // An empty name is replaced before the length and existence checks, so the default folder goes
    // through them as well.
    if (options.directory.empty()) options.directory = TemporaryDirectory();
    if (options.directory.size() >= MAX_PATH) {
        std::fprintf(stderr, "--dir: the folder's path is longer than %u characters\n",
                     MAX_PATH - 1);
        return {std::nullopt, kRefused};
    }
    // Answered before anything runs, naming what is wrong with the folder itself.
    std::error_code error;
    // The overload with an error code reports a failure without throwing. status() follows links,
    // so a link to a folder is accepted as a folder.
    const std::filesystem::file_status folder = std::filesystem::status(options.directory, error);
    if (folder.type() == std::filesystem::file_type::not_found) {
        std::fprintf(stderr, "--dir: the folder %s does not exist\n", options.directory.c_str());
        return {std::nullopt, kRefused};
    }
    // A missing folder was handled above because its status can also set the error. Any other
    // failure to read the status is not refused here, since the type is then not known.
    if (!error && !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "--dir: %s is not a folder\n", options.directory.c_str());
        return {std::nullopt, kRefused};
    }
    return {options, 0};
}
