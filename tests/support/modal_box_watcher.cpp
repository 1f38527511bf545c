/*
 * A 10 ms timer looks for an active modal message box, copies its texts and owner, runs the test's
 * hook and then presses the chosen button, else OK, else rejects the box, while WaitForBoxes keeps
 * events flowing.
 */
#include "support/modal_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

ModalBoxWatcher::ModalBoxWatcher(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &ModalBoxWatcher::Poll);
    timer_.start(10);
}

bool ModalBoxWatcher::WaitForBoxes(std::size_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return boxes_.size() >= count; }, timeoutMs);
}

void ModalBoxWatcher::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    const QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    // Copied before the click, which may end the box's life.
    boxes_.push_back({box->objectName(), box->windowTitle(), box->text(), box->informativeText(),
                      box->icon(), owner ? owner->objectName() : QString()});
    if (beforeAnswer_) beforeAnswer_(*box);
    if (QAbstractButton* answer = box->button(answer_))
        answer->click();
    else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}
