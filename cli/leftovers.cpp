/*
 * Looks for test files left in a folder, then either lists them in one note or deletes them one by
 * one with a note for each outcome. Notes go to standard error, which keeps them out of results
 * printed on standard output. Text passes through QString and back to the local 8-bit encoding.
 */
#include "cli/leftovers.h"

#include "engine/leftover_text.h"
#include "engine/test_file.h"

#include <QString>
#include <cstdio>

namespace {

void PrintNote(const QString& text) {
    std::fprintf(stderr, "varnel-cli: %s\n", text.toLocal8Bit().constData());
}

} // namespace

std::size_t HandleLeftovers(const std::string& directory, bool remove) {
    const std::vector<LeftoverFile> leftovers = FindLeftoverTestFiles(directory);
    if (leftovers.empty()) return 0;
    const QString found = QString::fromLocal8Bit(LeftoverFoundText(leftovers, directory).c_str());
    if (!remove) {
        QString text = found;
        text.chop(1); // the full stop gives way to the list
        text += QLatin1Char(':');
        for (const LeftoverFile& file : leftovers)
            text += QStringLiteral("\n  ") + QString::fromLocal8Bit(file.path.c_str());
        PrintNote(text + (leftovers.size() == 1
                              ? QStringLiteral("\nvarnel-cli: --remove-leftovers deletes it.")
                              : QStringLiteral("\nvarnel-cli: --remove-leftovers deletes them.")));
        return leftovers.size();
    }
    // A file that cannot be deleted is reported and the loop goes on to the next.
    for (const LeftoverFile& file : leftovers) {
        switch (RemoveLeftoverFile(file)) {
        case LeftoverRemoval::Removed:
            PrintNote(QStringLiteral("deleted %1").arg(QString::fromLocal8Bit(file.path.c_str())));
            break;
        case LeftoverRemoval::Live: // a run took it up since the scan: it is that run's now
            break;
        case LeftoverRemoval::Failed:
            PrintNote(QStringLiteral("cannot delete %1: %2")
                          .arg(QString::fromLocal8Bit(file.path.c_str()),
                               SystemErrorText(GetLastError())));
            break;
        }
    }
    // Counts the files found, not those deleted: with three found and one failing it is still 3.
    return leftovers.size();
}
