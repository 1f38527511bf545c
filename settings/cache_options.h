#pragma once
// The cache and random-mode options of the main window.

#include <QString>

// The random-mode button's caption: "read/write" when down, "read only" when up.
QString RandomModeCaption(bool randomReadWrite);
