#include "bench/bench_options.h"

#include <QStringList>

namespace {

const char* const kUsage =
    "Usage: varnel_bench [options]\n"
    "Times Varnel's main window (offscreen, cache \"Disabled (default)\", direct I/O) and fio\n"
    "(psync, iodepth 1, direct) on the same directory, in alternating pairs.\n"
    "\n"
    "  --dir DIR        directory to test (default: a fresh one under $TMPDIR or /var/tmp/)\n"
    "  --size-mb N      test file size in MB (default 1024, at least 10)\n"
    "  --block-kb N     block size in KB (default 64)\n"
    "  --pairs N        Varnel/fio pairs (default 5)\n"
    "  --random MODE    read: Varnel's random phase reads only, against fio randread (default)\n"
    "                   rw: alternating write/read, against fio randrw 50/50\n"
    "  --no-memory      skip the peak-memory runs at the test size and four times it\n"
    "  --json PATH      where the figures go as JSON (default bench-results.json)\n"
    "  --fio PROGRAM    the fio to run (default: fio on the PATH)\n"
    "  --smoke          a quick check that the bench works: 32 MB, one pair; exits 77 without "
    "fio\n"
    "  --help           this text\n";

bool ReadCount(const QString& text, int low, int high, int& count) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return false;
    count = value;
    return true;
}

ParsedOptions Refuse(const QString& message) {
    return {std::nullopt, message + QStringLiteral("\n\n") + QString::fromLatin1(kUsage), 2};
}

} // namespace

ParsedOptions ParseBenchOptions(int argc, char** argv) {
    BenchOptions options;
    bool sizeGiven = false;
    bool pairsGiven = false;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        const bool takesValue = name == "--dir" || name == "--size-mb" || name == "--block-kb" ||
                                name == "--pairs" || name == "--random" || name == "--json" ||
                                name == "--fio";
        if (takesValue && i + 1 >= arguments.size()) return Refuse(name + " needs a value.");
        const QString value = takesValue ? arguments[++i] : QString();
        if (name == "--help" || name == "-h") {
            return {std::nullopt, QString::fromLatin1(kUsage), 0};
        } else if (name == "--varnel-once") {
            options.varnelOnce = true;
        } else if (name == "--smoke") {
            options.smoke = true;
        } else if (name == "--no-memory") {
            options.measureMemory = false;
        } else if (name == "--dir") {
            options.directory = value;
        } else if (name == "--size-mb") {
            if (!ReadCount(value, kMinTestSizeMB, kMaxTestSizeMB, options.testSizeMB))
                return Refuse(
                    QString("--size-mb takes %1 to %2.").arg(kMinTestSizeMB).arg(kMaxTestSizeMB));
            sizeGiven = true;
        } else if (name == "--block-kb") {
            if (!ReadCount(value, 1, kMaxTestSizeMB, options.blockSizeKB))
                return Refuse(QString("--block-kb takes 1 to %1.").arg(kMaxTestSizeMB));
        } else if (name == "--pairs") {
            if (!ReadCount(value, 1, 1000, options.pairs))
                return Refuse("--pairs takes 1 to 1000.");
            pairsGiven = true;
        } else if (name == "--random") {
            if (value != "read" && value != "rw") return Refuse("--random takes read or rw.");
            options.randomReadWrite = value == "rw";
        } else if (name == "--json") {
            options.jsonPath = value;
        } else if (name == "--fio") {
            options.fioProgram = value;
        } else {
            return Refuse("Unknown option " + name + ".");
        }
    }

    if (options.smoke) {
        if (!sizeGiven) options.testSizeMB = kSmokeTestSizeMB;
        if (!pairsGiven) options.pairs = 1;
    }
    // Sizes the window would change on its own would not be the sizes asked for.
    if (static_cast<qint64>(options.blockSizeKB) > static_cast<qint64>(options.testSizeMB) * 1024)
        return Refuse("The block may not be larger than the test file.");
    if (!options.varnelOnce && options.measureMemory && options.testSizeMB > kMaxTestSizeMB / 4)
        return Refuse(QString("The memory run at four times the size needs --size-mb of at most "
                              "%1, or --no-memory.")
                          .arg(kMaxTestSizeMB / 4));
    // fio reads a colon in a file name as the start of the next name.
    if (options.directory.contains(QLatin1Char(':')))
        return Refuse("The directory's path may not contain a colon.");
    if (options.varnelOnce && options.directory.isEmpty())
        return Refuse("--varnel-once needs --dir.");
    return {options, QString(), 0};
}
