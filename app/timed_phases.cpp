// The window's face of the timed phases: the options it shows, and what it shows as each phase
// begins and ends.
#include "app/result_field_fit.h"
#include "app/ufmMain.h"
#include "engine/record_names.h"
#include "toolkit/application.h"

RunSettings TfmMain::PhaseOptions() const {
    RunSettings options;
    // The first that holds decides; the state of cCacheEnabled itself is not read.
    options.cacheMode = cCacheDisabled->Checked() ? CacheMode::Disabled
                        : cCacheAsTemp->Checked() ? CacheMode::Temp
                                                  : CacheMode::Enabled;
    options.optimise = cOptCache->Checked();
    options.flush = cFlushCache->Checked();
    options.randomReadWrite = cRandomReadWrite->Down();
    return options;
}

TEdit* TfmMain::ResultField(TimedPhase phase) const {
    switch (phase) {
    case TimedPhase::Write:
        return cWrites;
    case TimedPhase::Read:
        return cReads;
    case TimedPhase::Random:
        return cRandom;
    }
    return cWrites;
}

void TfmMain::ShowPhaseBeginning(TimedPhase phase, const RunPlan& plan) {
    switch (phase) {
    case TimedPhase::Write:
        AddMessage(QString::asprintf("Sequential write of %d blocks of %dKB...", plan.blockCount,
                                     plan.blockSizeKB));
        break;
    case TimedPhase::Read:
        AddMessage(QString::asprintf("Sequential read of %d blocks of %dKB", plan.blockCount,
                                     plan.blockSizeKB));
        break;
    case TimedPhase::Random:
        AddMessage(QString::asprintf("Random %s of %d blocks of %dKB",
                                     RandomModeText(cRandomReadWrite->Down()),
                                     plan.randomLineBlockCount, plan.blockSizeKB));
        break;
    }
    LayGaugeOver(ResultField(phase));
    // The write phase follows the buffer's preparation at once; the others let events in first.
    if (phase != TimedPhase::Write) Application->ProcessMessages();
}

void TfmMain::ShowPhaseEnd(const PhaseRecord& record, const PhaseOutcome& outcome) {
    TEdit* field = ResultField(record.phase);
    ReportPhaseEnd(record.phase, outcome);
    field->SetVisible(true);
    cGauge->SetVisible(false);
    if (!outcome.Done()) {
        field->SetText(QStringLiteral("Aborted..."));
        return;
    }
    const QString line = QString::fromStdString(record.line);
    field->SetText(line);
    // A line the field cuts shows whole in the hint, and a figure that is not the disk's says so
    // where it stands; the next run's start hides the hint.
    const QString verdictSentence = record.verdict && *record.verdict != Verdict::Disk
                                        ? QString::fromStdString(record.verdictText)
                                        : QString();
    const QString hint = ResultFieldHint(*field, line, verdictSentence);
    field->SetHint(hint);
    field->SetShowHint(!hint.isEmpty());
}
