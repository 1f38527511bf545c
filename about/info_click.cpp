// The main window's info button: the about window, modal, a fresh one each time.
#include "about/ufmAbout.h"
#include "app/ufmMain.h"

#include <memory>

void TfmMain::cInfoClick(TObject*) {
    // No Qt parent: the about window belongs to the program, not to the main window.
    auto about = std::make_unique<TfmAbout>(nullptr);
    fmAbout = about.get();
    // Cleared before the window is destroyed, however ShowModal returns.
    struct Forget {
        ~Forget() { fmAbout = nullptr; }
    } forget;
    about->ShowModal();
}
