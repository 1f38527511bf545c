/*
 * Turns a chosen file's path into its absolute folder, checked again at each start because it may
 * have vanished.
 */
#include "app/results_folder.h"

#include "app/file_dialogs.h"

#include <QDir>
#include <QFileInfo>

QString TResultsFolder::Start() const {
    if (!last_.isEmpty() && QDir(last_).exists()) return last_;
    return ResultsFolder();
}

void TResultsFolder::Used(const QString& filePath) {
    if (filePath.isEmpty()) return;
    last_ = QFileInfo(filePath).absolutePath();
}
