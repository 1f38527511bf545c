#pragma once
// The file dialogs of the results: Qt's own dialog (the same on every desktop, and reachable by
// tests through its objectName while it is open), asked modally.

#include <QString>
#include <QStringList>

class QWidget;

// The user's documents folder, or the home folder where there is none: where results are kept.
QString ResultsFolder();

// The file the user chose to write, or an empty string when the dialog was cancelled. The
// default name's suffix follows the chosen filter; each filter names its suffix as "(*.json)".
QString AskSaveFileName(QWidget* owner, const QString& objectName, const QString& title,
                        const QString& defaultPath, const QStringList& filters);

// The existing file the user chose to read, or an empty string.
QString AskOpenFileName(QWidget* owner, const QString& objectName, const QString& title,
                        const QString& directory, const QStringList& filters);
