/*
 * Turns the command line into BenchOptions, or into a text and an exit code. CLI11 checks each
 * value's range and fills local variables, which are then copied over; whether an option was typed
 * at all is asked through its count. Smoke mode next adjusts the sizes, and last come the rules
 * that involve several options. A result without options means the program should end with the
 * given code: 0 after help, 2 after a refusal. The rules run in order, and the first one broken is
 * the one reported.
 */
#include "bench/bench_options.h"

#include "engine/record_names.h"

#include <CLI/CLI.hpp>

#include <sched.h>
#include <string>

namespace {

const char* const kDescription =
    "Times Varnel's main window (offscreen, cache \"Disabled (default)\", direct I/O), the barest\n"
    "QD1 loop of the bench's own and fio (psync, iodepth 1, direct) on the same directory, in\n"
    "alternating rounds.";

// Puts the reason first and the full help after it, for errors of the parser and of the rules
// below alike.
ParsedOptions Refuse(const CLI::App& app, const std::string& message) {
    return {std::nullopt, QString::fromStdString(message + "\n\n" + app.help()), 2};
}

} // namespace

ParsedOptions ParseBenchOptions(int argc, char** argv) {
    CLI::App app(kDescription, "varnel_bench");
    BenchOptions options;
    std::string directory;
    std::string ramDevice;
    // The starting values come from a default BenchOptions, so a default is changed there and not
    // here; the help texts that quote one need the same change.
    int testSizeMB = BenchOptions{}.testSizeMB;
    int blockSizeKB = BenchOptions{}.blockSizeKB;
    int pairs = BenchOptions{}.pairs;
    // A placeholder that never leaves this function: options.cpu is assigned only when --cpu was
    // given.
    int cpu = -1;
    std::string random = RandomModeKey(false);
    std::string jsonPath = BenchOptions{}.jsonPath.toStdString();
    std::string fioProgram = BenchOptions{}.fioProgram.toStdString();
    bool varnelOnce = false;
    bool varnelAtDepthOnce = false;
    std::string bareFile;
    bool bareFirst = false;
    bool noMemory = false;
    bool smoke = false;

    CLI::Option* directoryOption = app.add_option(
        "--dir", directory, "directory to test (default: a fresh one under $TMPDIR or /var/tmp/)");
    // Excluding --dir makes the parser itself refuse the two together, since this option brings a
    // filesystem of its own to test on.
    app.add_option("--ram-device", ramDevice,
                   "as root: test on ext4 on a block device held in memory, made for the run and "
                   "removed after it: zram (a new zram device) or loop (a loop device over a file "
                   "in tmpfs)")
        ->check(CLI::IsMember({"zram", "loop"}))
        ->excludes(directoryOption);
    CLI::Option* sizeOption =
        app.add_option("--size-mb", testSizeMB, "test file size in MB (default 1024, at least 10)")
            ->check(CLI::Range(kMinTestSizeMB, kMaxTestSizeMB));
    app.add_option("--block-kb", blockSizeKB, "block size in KB (default 64; 4 for small blocks)")
        ->check(CLI::Range(1, kMaxTestSizeMB));
    CLI::Option* pairsOption =
        app.add_option("--pairs", pairs,
                       "rounds of Varnel, the bare loop and fio, alternating (default 5)")
            ->check(CLI::Range(1, 1000));
    // CPU_SETSIZE - 1 is the highest CPU number that a fixed-size cpu_set_t can hold.
    CLI::Option* cpuOption =
        app.add_option("--cpu", cpu,
                       "the CPU that Varnel, the bare loop and fio all run on (default: the "
                       "lowest-numbered one the bench may use)")
            ->check(CLI::Range(0, CPU_SETSIZE - 1));
    app.add_option("--random", random,
                   "read: Varnel's random phase reads only, against fio randread (default); rw: "
                   "alternating write/read, against fio randrw 50/50")
        ->check(CLI::IsMember(RandomModeKeys()));
    app.add_flag("--no-memory", noMemory,
                 "skip the peak-memory runs at the test size and four times it");
    app.add_option("--json", jsonPath, "where the figures go as JSON (default bench-results.json)");
    app.add_option("--fio", fioProgram, "the fio to run (default: fio on the PATH)");
    // This option and the two after it write straight into options, so what BenchOptions sets by
    // default stays when they are not typed.
    CLI::Option* depthOption =
        app.add_option("--depth", options.depth,
                       "Varnel's engine at this depth against fio --ioengine=io_uring "
                       "--iodepth=N --direct=1, each phase time-based, instead of the window "
                       "against fio's psync")
            ->check(CLI::Range(1, 1024));
    CLI::Option* threadsOption =
        app.add_option("--threads", options.threads,
                       "with --depth: Varnel's threads and fio's --numjobs (default 1)")
            ->check(CLI::Range(1, 64));
    CLI::Option* secondsOption =
        app.add_option("--seconds", options.secondsPerPhase,
                       "with --depth: each phase's time for Varnel and for fio (fio --time_based "
                       "--runtime=S; default 3)")
            ->check(CLI::Range(1, 3600));
    app.add_flag("--smoke", smoke,
                 "a quick check that the bench works: 32 MB, two rounds (both orders); exits 77 "
                 "without fio");
    // The comparison starts the bench again in this role for every Varnel run.
    app.add_flag("--varnel-once", varnelOnce)->group("");
    // An empty group name hides an option from the help while it still parses; these are for the
    // bench's own use when it starts itself.
    app.add_flag("--varnel-at-depth-once", varnelAtDepthOnce)->group("");
    app.add_option("--bare-file", bareFile)->group("");
    app.add_flag("--bare-first", bareFirst)->group("");

    // CLI11 reports a request for help as an exception derived from ParseError, so it must be
    // caught first, or --help would end as a refusal with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, QString::fromStdString(app.help()), 0};
    } catch (const CLI::ParseError& error) {
        return Refuse(app, error.what());
    }

    // Either option alone selects the mode: --threads 4 without --depth runs at the default depth.
    options.atDepth = depthOption->count() != 0 || threadsOption->count() != 0;
    options.varnelOnce = varnelOnce;
    options.varnelAtDepthOnce = varnelAtDepthOnce;
    // Paths arrive as bytes in the locale's encoding and are decoded as such; ramDevice can only
    // be empty, zram or loop, which read the same in any common encoding.
    options.bareFile = QString::fromLocal8Bit(bareFile);
    options.bareFirst = bareFirst;
    options.directory = QString::fromLocal8Bit(directory);
    options.ramDevice = QString::fromStdString(ramDevice);
    options.testSizeMB = testSizeMB;
    options.blockSizeKB = blockSizeKB;
    options.pairs = pairs;
    // Left unset otherwise, so that later code can tell a chosen CPU from the default.
    if (cpuOption->count() != 0) options.cpu = cpu;
    // The parser has already limited the text to the known keys; the fallback means read only.
    options.randomReadWrite = RandomReadWriteFromKey(random).value_or(false);
    options.measureMemory = !noMemory;
    options.smoke = smoke;
    options.fioProgram = QString::fromLocal8Bit(fioProgram);
    options.jsonPath = QString::fromLocal8Bit(jsonPath);

    // Smoke values fill in only what was not typed: --smoke --size-mb 64 tests 64 MB in two
    // rounds. This comes before the rules below, so they judge the sizes that will really be used.
    if (options.smoke) {
        if (sizeOption->count() == 0) options.testSizeMB = kSmokeTestSizeMB;
        if (pairsOption->count() == 0) options.pairs = 2;
    }
    // Sizes the window would change on its own would not be the sizes asked for.
    if (static_cast<qint64>(options.blockSizeKB) > static_cast<qint64>(options.testSizeMB) * 1024)
        return Refuse(app, "The block may not be larger than the test file.");
    // The limit is divided and not the size multiplied, which keeps the comparison clear of
    // overflow. A single window run, a run at depth and --no-memory do no such memory run here, so
    // they may use the full range of sizes.
    if (!options.varnelOnce && !options.atDepth && options.measureMemory &&
        options.testSizeMB > kMaxTestSizeMB / 4)
        return Refuse(app, "The memory run at four times the size needs --size-mb of at most " +
                               std::to_string(kMaxTestSizeMB / 4) + ", or --no-memory.");
    // fio reads a colon in a file name as the start of the next name.
    if (options.directory.contains(QLatin1Char(':')))
        return Refuse(app, "The directory's path may not contain a colon.");
    // Refusing the pair openly is better than dropping one: otherwise --depth 8 --random rw would
    // seem to measure writes that the read-only phase never makes.
    if (options.atDepth && (options.varnelOnce || options.randomReadWrite))
        return Refuse(app, "--depth and --threads run Varnel's read-only random phase, not "
                           "--varnel-once or --random rw.");
    // Goes by the count because secondsPerPhase has a default, so its value cannot show whether
    // the user asked for it.
    if (secondsOption->count() != 0 && !options.atDepth)
        return Refuse(app, "--seconds times the phases at depth: it needs --depth or --threads.");
    // A single run in this role gets no fresh directory of its own, so the one who starts it must
    // name the directory.
    if (options.varnelOnce && options.directory.isEmpty())
        return Refuse(app, "--varnel-once needs --dir.");
    // atDepth is also true with --threads alone, so that satisfies this rule as well.
    if (options.varnelAtDepthOnce && (!options.atDepth || options.directory.isEmpty()))
        return Refuse(app, "--varnel-at-depth-once needs --depth and --dir.");
    if (!options.varnelOnce && (!options.bareFile.isEmpty() || options.bareFirst))
        return Refuse(app, "--bare-file and --bare-first need --varnel-once.");
    // An empty text with options present is the one result that lets the bench go on.
    return {options, QString(), 0};
}
