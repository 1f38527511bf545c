// How the window shows a phase that ended without a time: a box when the file could not be
// created or opened, the message list and the field's hint when a transfer failed, the interim
// figures in the field's hint after an abort.
#include "app/ufmMain.h"
#include "engine/result_lines.h"
#include "platform/system_api.h"
#include "toolkit/application.h"

void TfmMain::ReportPhaseEnd(TimedPhase phase, const PhaseOutcome& outcome) {
    TEdit* field = ResultField(phase);
    switch (outcome.end) {
    case PhaseEnd::Done:
        return;
    case PhaseEnd::Aborted:
        field->SetHint(QString::fromStdString(InterimText(outcome.measuredKB, outcome.elapsedMs)));
        field->SetShowHint(true);
        return;
    case PhaseEnd::OpenFailed:
        ReportFailure(phase == TimedPhase::Write ? "File not created..." : "File not opened...",
                      outcome);
        return;
    case PhaseEnd::TransferFailed:
        // The line goes to the message list; the system's reason (0: none, the transfer fell
        // short) becomes the field's hint, so the user can see why without a box.
        AddMessage(outcome.writing ? "Write error..." : "Read error...");
        field->SetHint(outcome.error != 0
                           ? QString::fromLocal8Bit(SystemErrorText(outcome.error))
                           : QStringLiteral("The transfer moved fewer bytes than asked."));
        field->SetShowHint(true);
        return;
    }
}

void TfmMain::ReportFailure(const QString& text, const PhaseOutcome& outcome) {
    QString reason = QString::fromLocal8Bit(SystemErrorText(outcome.error));
    // Users meet this on ramfs and some network or FUSE file systems, and need to know the way on.
    if (outcome.directIoRefused)
        reason += QStringLiteral(
            "\nThe file system of the test folder does not support uncached access. The cache "
            "mode \"Enabled\" tests through the cache instead.");
    Application->MessageBox(text, Application->Title(), MB_OK, reason);
}
