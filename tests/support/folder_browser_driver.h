#pragma once
// Drives the folder browser from inside its own modal loop: waits, through the event loop rather
// than by sleeping, for the browser to be up, then hands it to the step.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <memory>

class FolderBrowserDriver {
public:
    explicit FolderBrowserDriver(std::function<void(QFileDialog&)> step) : step_(std::move(step)) {
        QTimer::singleShot(0, [this, alive = alive_] {
            if (*alive) Poll();
        });
    }
    ~FolderBrowserDriver() { *alive_ = false; }
    FolderBrowserDriver(const FolderBrowserDriver&) = delete;
    FolderBrowserDriver& operator=(const FolderBrowserDriver&) = delete;
    bool ran() const { return ran_; }

    // QFileDialog hides its accept(); through QDialog it still runs the file dialog's checks.
    static void Accept(QDialog& dialog) { dialog.accept(); }

private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible() &&
            dialog->objectName() == QLatin1String("folderBrowser")) {
            ran_ = true;
            step_(*dialog);
            return;
        }
        QTimer::singleShot(10, [this, alive = alive_] {
            if (*alive) Poll();
        });
    }

    std::function<void(QFileDialog&)> step_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool ran_ = false;
};
