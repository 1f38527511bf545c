#pragma once
// A test's answer to a modal file dialog of the program's, given as a person would give it.

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the first file dialog of the given name that opens: what it offered, then the file
// given (or cancels when it is empty).
class FileDialogAnswer : public QObject {
public:
    FileDialogAnswer(QString objectName, QString answer)
        : objectName_(std::move(objectName)), answer_(std::move(answer)) {
        connect(&timer_, &QTimer::timeout, this, &FileDialogAnswer::Poll);
        timer_.start(20);
    }
    bool seen = false;
    QString offeredFolder;
    QString offeredName;
    QStringList filters;

private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != objectName_) return;
        timer_.stop();
        seen = true;
        offeredFolder = dialog->directory().absolutePath();
        offeredName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        filters = dialog->nameFilters();
        if (answer_.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a person types it, then accepted as the dialog's own button accepts it.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(answer_);
        QMetaObject::invokeMethod(dialog, "accept");
    }
    QString objectName_;
    QString answer_;
    QTimer timer_;
};
