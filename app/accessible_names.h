#pragma once
// What a screen reader says of the main window: every control named by what it is and holds
// ("Test size in MB", "Sequential write result"), the hints kept as its descriptions, and the
// window announced as a window, not as the dialog its toolkit class is made of.

class TfmMain;

// Names the window's controls; called once its controls exist.
void NameForScreenReaders(TfmMain& window);
