#pragma once
// While a modal window runs: remembers the active window and its focused control, and makes them
// active again when it goes out of scope (not every window system does that by itself).

#include <QPointer>
#include <QWidget>

class FocusKeeper {
public:
    FocusKeeper();
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> control_;
};
