// At start-up: test files that earlier runs could not delete (the process was killed, the power
// went) take room in the test folder where nobody looks; the window offers to delete them.
#include "app/ufmMain.h"
#include "engine/leftover_text.h"
#include "engine/test_file.h"
#include "toolkit/application.h"

#include <QStringList>

void TfmMain::OfferLeftoverRemoval() {
    const std::vector<LeftoverFile> leftovers = FindLeftoverTestFiles(TestPath);
    if (leftovers.empty()) return;
    const int answer = Application->MessageBox(
        QString::fromLocal8Bit(LeftoverOfferText(leftovers, TestPath).c_str()),
        Application->Title(), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;

    QStringList failures;
    for (const LeftoverFile& file : leftovers) {
        // A file a run has taken up since the scan is that run's, and stays.
        if (RemoveLeftoverFile(file) == LeftoverRemoval::Failed)
            failures << QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(file.path.c_str()),
                                                     SystemErrorText(GetLastError()));
    }
    if (!failures.isEmpty())
        Application->MessageBox(QStringLiteral("Could not delete %1:")
                                    .arg(QString::fromStdString(LeftoverCountText(
                                        static_cast<std::size_t>(failures.size())))),
                                Application->Title(), MB_ICONERROR, failures.join('\n'));
}
