/*
 * Both sides of one Varnel run. In the child, RunVarnelOnce drives the real main window through
 * RunWindow: it sets the options, clicks Run, checks that the run truly finished and prints a JSON
 * report. In the parent, RunVarnelChild starts that child, parses the last line of its output and
 * adds the figures known only from outside, the process's CPU time and peak memory. The keys
 * written by RunWindow and BareReport are the ones RunVarnelChild and BareRunOf read, so a change
 * to one side needs the same change on the other. Failures travel as exceptions inside a process
 * and as an exit code with a message between them.
 */
#include "bench/varnel_run.h"

#include "app/run_state.h"
#include "app/ufmMain.h"
#include "bench/bare_beside_window.h"
#include "bench/bench_error.h"
#include "bench/child_process.h"
#include "engine/device_meter.h"
#include "engine/record_names.h"
#include "settings/cache_options.h"
#include "support/modal_box_watcher.h"
#include "toolkit/application.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>

namespace {

// User and system time are added, with the microseconds as fractions of a second: 1 s 500000 µs
// and 0 s 250000 µs give 1.75.
double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// VmHWM is the kernel's high-water mark of the process's resident memory. Zero means that the file
// or the line could not be read.
long OwnPeakRssKB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const QRegularExpressionMatch match = QRegularExpression(R"(VmHWM:\s*(\d+) kB)").match(text);
    return match.hasMatch() ? match.captured(1).toLong() : 0;
}

// The scheduling priority the window gave its process (it asks for a high one).
int OwnNice() {
    // -1 is a valid priority as well as the error return, so errno must be cleared first and
    // decides between the two.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}

// "%dMB in %3.2fs = %3.1fMB per second": the MB/s as the user reads it.
double RateOf(const QString& line, const char* phase) {
    // The anchors demand the whole line, so a field that is empty or holds other words is an error
    // and never a rate of zero. From "100MB in 2.00s = 50.0MB per second" the third group gives
    // 50.0.
    static const QRegularExpression pattern(
        R"(^(\d+)MB in (\d+\.\d+)s = (\d+(?:\.\d+)?)MB per second$)");
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        throw BenchError(QString("Varnel's %1 line is not a result: \"%2\"").arg(phase, line));
    return match.captured(3).toDouble();
}

// The window's message as a phase begins (0, 1, 2) or as the run is done (3); -1 for others.
int PhaseOfMessage(const QString& message) {
    if (message.startsWith("Sequential write of")) return 0;
    if (message.startsWith("Sequential read of")) return 1;
    if (message.startsWith("Random ")) return 2;
    return message == "Done!" ? kPhaseCount : -1;
}

// The window's path is compared in the form that ends in a slash, so "/mnt/a" and "/mnt/a/" count
// as the same folder.
QString Slashed(const QString& directory) {
    return directory.endsWith('/') ? directory : directory + '/';
}

void SetRandomMode(TfmMain& window, bool readWrite) {
    // Clicked as a user would: the click flips the button and its handler sets the caption.
    if (window.cRandomReadWrite->Down() != readWrite)
        QTest::mouseClick(window.cRandomReadWrite, Qt::LeftButton);
    // Both the button's state and its caption are checked, since the caption is set by the click
    // handler: a button that is down with the old caption would mean the handler did not run.
    const QString caption = RandomModeCaption(readWrite);
    if (window.cRandomReadWrite->Down() != readWrite ||
        window.cRandomReadWrite->Caption() != caption)
        throw BenchError("The random mode button did not switch to " + caption + ".");
}

// The counterpart of BareRunOf. The arrays are in Phase order, and that order is all that ties a
// rate to its phase.
QJsonObject BareReport(const ToolRun& run) {
    QJsonArray lines;
    QJsonArray rates;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        lines.append(run.lines[phase]);
        rates.append(run.mbPerSecond[phase]);
    }
    return {{"lines", lines},
            {"mbPerSecond", rates},
            {"movedBytes", static_cast<double>(run.movedBytes)},
            {"runCpuSeconds", run.runCpuSeconds}};
}

// A report without a "bare" object arrives here as an empty one. Its arrays are then empty too,
// and the size check turns that into an error instead of three zero rates.
ToolRun BareRunOf(const QJsonObject& report) {
    const QJsonArray lines = report["lines"].toArray();
    const QJsonArray rates = report["mbPerSecond"].toArray();
    if (lines.size() != kPhaseCount || rates.size() != kPhaseCount)
        throw BenchError("The Varnel run printed no figures of the bare loop.");
    ToolRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        run.lines[phase] = lines[phase].toString();
        run.mbPerSecond[phase] = rates[phase].toDouble();
    }
    run.movedBytes = static_cast<std::uint64_t>(report["movedBytes"].toDouble());
    run.runCpuSeconds = report["runCpuSeconds"].toDouble();
    run.processCpuSeconds = run.runCpuSeconds; // it shares its process with Varnel
    return run;
}

// Performs one run in the window and returns its report, or throws BenchError as soon as something
// shows that the figures would not be those of the options asked for. The settings are checked
// before the click, the end state after it, and only then are the result fields read.
QJsonObject RunWindow(const BenchOptions& options) {
    // The order matters: CreateForm is what fills fmMain, and the next step dereferences it.
    Application->Initialize();
    Application->SetTitle("Varnel");
    Application->CreateForm(fmMain);
    TfmMain& window = *fmMain;
    // A box means the run did not measure (no file, no memory, a refused size): the bench fails
    // with the box's words instead of waiting for a click that never comes.
    const ModalBoxWatcher boxes;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        throw BenchError("The main window did not become active.");

    // The window took its test path from TMPDIR when it was created, as it does for a user.
    const QString testPath = QString::fromLocal8Bit(window.TestPath);
    // A mismatch would measure another folder, perhaps on another disk, and report it under this
    // one's name.
    if (testPath != Slashed(options.directory))
        throw BenchError("The window tests in " + testPath + ", not in " + options.directory);
    // A click toggles the box, so it is made only when the box is not yet checked. The state is
    // then read back, because the click might not have taken effect.
    if (!window.cCacheDisabled->Checked()) QTest::mouseClick(window.cCacheDisabled, Qt::LeftButton);
    if (!window.cCacheDisabled->Checked() || window.cFlushCache->Checked())
        throw BenchError("The cache mode is not \"Disabled (default)\".");
    SetRandomMode(window, options.randomReadWrite);
    window.cTestMbs->SetText(QString::number(options.testSizeMB));
    window.cChunkSize->SetText(QString::number(options.blockSizeKB));

    const RunSizes sizes{options.testSizeMB, options.blockSizeKB};
    // The bare loop at the priority the window gave the process, on Varnel's own test file.
    std::optional<BareBesideWindow> bare;
    // Created only now that the window exists, so that OwnNice() reads the priority the window has
    // already set.
    if (!options.bareFile.isEmpty())
        bare.emplace(options.directory, options.bareFile, options.bareFirst, sizes,
                     options.randomReadWrite, OwnNice());

    // The device's counters are read where the window says a phase begins and where it says
    // Done!: it says so between the phases, outside their timed intervals. The bare loop's
    // phases beside Varnel's run there too, after the counters of the phase before are read and
    // before those of the next one start.
    DeviceMeter meter(options.directory.toLocal8Bit().constData());
    // An entry stays empty until its phase is closed by the message that follows it, and an empty
    // entry is reported as null, not as zero bytes.
    std::array<std::optional<std::uint64_t>, kPhaseCount> deviceBytes{};
    int meteredPhase = -1;
    // The connection lives as long as this object. Declared after the locals that the lambda holds
    // by reference, it is destroyed before them, so no late message can reach a dead meter or
    // array.
    const QObject phaseWatch;
    QObject::connect(window.cMsg->model(), &QAbstractItemModel::rowsInserted, &phaseWatch,
                     [&](const QModelIndex&, int first, int) {
                         const int next = PhaseOfMessage(window.cMsg->Items.Strings(first));
                         if (next < 0) return;
                         // A message closes the phase before it. "Sequential write of" gives 0
                         // with nothing metered yet, so nothing is stored; the read's message
                         // gives 1 and stores entry 0; "Done!" gives 3 and stores entry 2. A
                         // message out of sequence stores nothing.
                         if (meteredPhase >= 0 && next == meteredPhase + 1)
                             deviceBytes[meteredPhase] = meter.BytesSinceStart();
                         // The order of these steps is the measurement: the old phase's bytes are
                         // taken above, the bare loop is told next, and the meter restarts last,
                         // so the bare loop's own I/O falls in neither phase.
                         meteredPhase = next;
                         if (bare) bare->AtPhaseAnnounced(next);
                         meter.Start();
                     });

    // Preparation comes before both CPU readings, so its cost is in neither. If the process then
    // spends 3.0 s inside the click and the bare loop's clock rises by 1.2 s, the report gives
    // Varnel 1.8 s.
    if (bare) bare->BeforeRun();
    const double bareCpuBefore = bare ? bare->CpuSeconds() : 0;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // The run lives inside the click: it returns when the window is idle again.
    QTest::mouseClick(window.cOk, Qt::LeftButton);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // What the bare loop spent inside the click is not Varnel's.
    const double bareCpuInRun = bare ? bare->CpuSeconds() - bareCpuBefore : 0;

    // Checked first because a box explains the failure best; the checks below would only report
    // its consequences.
    if (!boxes.Boxes().empty()) {
        QStringList texts;
        for (const ModalBoxWatcher::Box& box : boxes.Boxes())
            texts << (box.informativeText.isEmpty() ? box.text
                                                    : box.text + " (" + box.informativeText + ")");
        throw BenchError("Varnel showed a message box: " + texts.join("; "));
    }
    if (Running || window.cOk->Caption() != "Run")
        throw BenchError("The window is not idle after the run.");
    // An empty list yields an empty string, which fails the comparison below just as a run that
    // stopped early does.
    const int messageCount = window.cMsg->Items.Count();
    const QString lastMessage =
        messageCount > 0 ? window.cMsg->Items.Strings(messageCount - 1) : QString();
    if (lastMessage != "Done!")
        throw BenchError("The run did not finish: " + window.cMsg->Lines().join(" | "));
    // The moved bytes are computed from the requested size, so a size corrected by the window
    // would no longer fit its rates.
    if (window.cTestMbs->Text() != QString::number(options.testSizeMB))
        throw BenchError("The window changed the test size to " + window.cTestMbs->Text() + ".");

    QJsonArray lines;
    QJsonArray rates;
    // In Phase order, to match kPhaseNames and the arrays of the report.
    const TEdit* const fields[kPhaseCount] = {window.cWrites, window.cReads, window.cRandom};
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        lines.append(fields[phase]->Text());
        rates.append(RateOf(fields[phase]->Text(), kPhaseNames[phase]));
    }
    if (bare) bare->AfterRun();
    QJsonArray deviceJson;
    for (const std::optional<std::uint64_t>& bytes : deviceBytes)
        deviceJson.append(bytes ? QJsonValue(static_cast<double>(*bytes)) : QJsonValue());
    // An unknown device is written as null, which the parent's toString() turns into an empty
    // name. Byte counts go through double, exact up to 2^53.
    QJsonObject report{{"testPath", testPath},
                       {"device", meter.HasDevice()
                                      ? QJsonValue(QString::fromStdString(meter.DeviceName()))
                                      : QJsonValue()},
                       {"fileSystemType", QString::fromStdString(meter.FileSystemType())},
                       {"deviceBytes", deviceJson},
                       {"lines", lines},
                       {"mbPerSecond", rates},
                       {"movedBytes", static_cast<double>(sizes.MovedBytes())},
                       {"runCpuSeconds", CpuSeconds(after) - CpuSeconds(before) - bareCpuInRun},
                       {"vmHwmKB", static_cast<double>(OwnPeakRssKB())},
                       {"nice", OwnNice()}};
    if (bare) report["bare"] = BareReport(bare->Result());
    return report;
}

} // namespace

// Standard output gets the report alone and standard error the failure, so the parent can parse
// the one and quote the other.
int RunVarnelOnce(int argc, char** argv, const BenchOptions& options) {
    // The window is drawn offscreen: the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // above has to be set by then.
    TApplication application(argc, argv);
    try {
        const QJsonObject report = RunWindow(options);
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

// Turns the sizes and modes into the child's command line, waits for the child and rebuilds a
// VarnelRun from its report. A child that failed and one that succeeded without usable figures
// both end in BenchError, so a returned run has three lines and three rates.
VarnelRun RunVarnelChild(const std::string& benchProgram, const QString& directory,
                         const QString& runtimeDirectory, const RunSizes& sizes,
                         bool randomReadWrite, const std::optional<BareAlongside>& bare) {
    std::vector<std::string> arguments{"--varnel-once",
                                       "--dir",
                                       directory.toStdString(),
                                       "--size-mb",
                                       std::to_string(sizes.testSizeMB),
                                       "--block-kb",
                                       std::to_string(sizes.blockSizeKB),
                                       "--random",
                                       RandomModeKey(randomReadWrite)};
    if (bare) {
        arguments.insert(arguments.end(), {"--bare-file", bare->fileName.toStdString()});
        // The order flag is passed only together with the bare loop's file, without which it has
        // nothing to put in order.
        if (bare->first) arguments.emplace_back("--bare-first");
    }
    // TMPDIR is set before the window exists: its test path is the temporary directory.
    EnvironmentOverrides environment{{"TMPDIR", directory.toStdString()},
                                     {"QT_QPA_PLATFORM", "offscreen"}};
    if (!runtimeDirectory.isEmpty())
        environment.emplace_back("XDG_RUNTIME_DIR", runtimeDirectory.toStdString());
    const ChildProcessResult child = RunChildProcess(benchProgram, arguments, environment);
    if (!child.Succeeded())
        throw BenchError(QString::fromStdString("The Varnel run failed with " + child.Describe()));

    const QString output = QString::fromStdString(child.output).trimmed();
    // Only the last line is parsed, so anything printed ahead of the report does no harm. The
    // output was trimmed first because a final newline would make the last section empty.
    const QJsonObject report = QJsonDocument::fromJson(output.section('\n', -1).toUtf8()).object();
    const QJsonArray lines = report["lines"].toArray();
    const QJsonArray rates = report["mbPerSecond"].toArray();
    // Text that is not JSON parses to an empty object and so to empty arrays, which means this
    // check also catches a damaged report.
    if (lines.size() != kPhaseCount || rates.size() != kPhaseCount)
        throw BenchError("The Varnel run printed no figures: " + output);

    VarnelRun run;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        run.figures.lines[phase] = lines[phase].toString();
        run.figures.mbPerSecond[phase] = rates[phase].toDouble();
    }
    run.figures.movedBytes = static_cast<std::uint64_t>(report["movedBytes"].toDouble());
    // The bytes per phase are worked out here from the same sizes the child was given; the report
    // does not carry them.
    const RunPlan plan = sizes.Plan();
    for (int phase = 0; phase < kPhaseCount; ++phase)
        run.figures.phaseBytes[phase] = plan.PhaseBytes(kTimedPhases[phase]);
    run.figures.device = report["device"].toString();
    run.figures.fileSystemType = report["fileSystemType"].toString();
    const QJsonArray deviceBytes = report["deviceBytes"].toArray();
    // The bound on the array's own size tolerates a short or absent list. A null entry is skipped
    // and leaves its optional empty, which keeps "not counted" apart from zero bytes.
    for (int phase = 0; phase < kPhaseCount && phase < deviceBytes.size(); ++phase)
        if (deviceBytes[phase].isDouble())
            run.figures.deviceBytes[phase] =
                static_cast<std::uint64_t>(deviceBytes[phase].toDouble());
    run.figures.runCpuSeconds = report["runCpuSeconds"].toDouble();
    // Unlike runCpuSeconds, this covers the whole child: start-up, the window and, when it ran
    // alongside, the bare loop.
    run.figures.processCpuSeconds = child.CpuSeconds();
    run.figures.peakRssKB = child.PeakRssKB();
    run.vmHwmKB = static_cast<long>(report["vmHwmKB"].toDouble());
    run.nice = report["nice"].toInt();
    // A bare loop that was asked for must be in the report, or BareRunOf throws.
    if (bare) run.bare = BareRunOf(report["bare"].toObject());
    return run;
}
