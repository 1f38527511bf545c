#pragma once
// The about window: pictures, name and version, rights notice, the program's address and a few
// words on what it measures. Closes only by its close box or the system's close command.

#include "toolkit/bevel.h"
#include "toolkit/image.h"
#include "toolkit/memo.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/tobject.h"

class TfmAbout : public TForm {
    Q_OBJECT

public:
    explicit TfmAbout(QWidget* owner);

    // The controls, in creation order, owned by the window through their Qt parents.
    TImage* Image2;
    TImage* Image1;
    TLabel* cTitle;
    TBevel* Bevel1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TMemo* Memo1;

    // Opens the program's address with the desktop's handler; the window stays open.
    void Label4Click(TObject* sender);
};

// The about window while it is open, else nullptr.
extern TfmAbout* fmAbout;
