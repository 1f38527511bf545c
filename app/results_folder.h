#pragma once
// The folder the results' file dialogs start in: the one used last in this session, else the
// user's documents folder. Kept in memory only; nothing is written anywhere.

#include <QObject>
#include <QString>

class TResultsFolder : public QObject {
    Q_OBJECT

public:
    explicit TResultsFolder(QObject* owner) : QObject(owner) {}

    // Where the next dialog starts: the last folder used while it still exists.
    QString Start() const;
    // A file was chosen in a dialog: its folder is the one used last.
    void Used(const QString& filePath);

private:
    QString last_;
};
