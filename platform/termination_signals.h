#pragma once
// SIGINT, SIGTERM and SIGHUP as a Qt signal on the event loop, so that the program can end a run
// and delete its test file before it exits instead of dying with the file on the disk.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; one instance at a time. The destructor restores the defaults.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Received(int signalNumber);

private:
    void ReadPending();
    QSocketNotifier* notifier_;
};
