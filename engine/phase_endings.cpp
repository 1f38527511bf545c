// How a timed phase ends when it cannot measure: no file, a failed transfer, or an abort.
#include "app/ufmMain.h"
#include "engine/result_lines.h"
#include "platform/system_api.h"
#include "toolkit/application.h"

void TfmMain::ReportFailure(const QString& text, DWORD error) {
    Application->MessageBox(text, Application->Title(), MB_OK,
                            QString::fromLocal8Bit(SystemErrorText(error)));
}

// The line goes to the message list; the system's reason (0: none, the transfer fell short)
// becomes the field's hint, so the user can see why without a box interrupting the run.
std::int32_t TfmMain::ReportTransferError(TEdit* field, const QString& line, DWORD error) {
    AddMessage(line);
    field->SetHint(error != 0 ? QString::fromLocal8Bit(SystemErrorText(error))
                              : QStringLiteral("The transfer moved fewer bytes than asked."));
    field->SetShowHint(true);
    return -1;
}

// Called with the file already closed: leaves what was measured so far in the field's hint.
std::int32_t TfmMain::EndAborted(TEdit* field, std::int32_t blockSizeKB, std::int32_t index,
                                 DWORD startTick) {
    const DWORD elapsedMs = GetTickCount() - startTick;
    field->SetHint(InterimText(blockSizeKB * index, elapsedMs));
    field->SetShowHint(true);
    return 0;
}
