#pragma once
// The time a figure has left, as the Drive profile's progress bar says it.

#include <QString>

// "2.4 s left": tenths of a second, rounded up, so that it reads 0.0 only when nothing is left.
QString SecondsLeftText(quint32 leftMs);
