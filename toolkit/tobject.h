#pragma once
// The sender every event handler receives.

#include <QObject>

using TObject = QObject;
