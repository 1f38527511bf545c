#pragma once
// Answers the modal message boxes a test provokes: a timer, which also runs inside a box's own
// event loop, records each box that shows up and presses its OK button (or the answer
// the test chose).

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class ModalBoxWatcher : public QObject {
public:
    struct Box {
        QString objectName;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString ownerName; // objectName of the window the box belongs to, if any
    };

    explicit ModalBoxWatcher(QObject* parent = nullptr);

    const std::vector<Box>& Boxes() const { return boxes_; }
    // Runs while each box is still open, before it is answered.
    void SetBeforeAnswer(std::function<void(QMessageBox&)> beforeAnswer) {
        beforeAnswer_ = std::move(beforeAnswer);
    }
    // The button pressed in a box that has it (Yes or No); other boxes get OK.
    void SetAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }
    // Processes events until `count` boxes have been answered; false after timeoutMs.
    bool WaitForBoxes(std::size_t count, int timeoutMs = 5000);

private:
    void Poll();
    QTimer timer_;
    std::vector<Box> boxes_;
    std::function<void(QMessageBox&)> beforeAnswer_;
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
};
