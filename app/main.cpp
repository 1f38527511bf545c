// Varnel: how many MB/s a disk delivers to an ordinary program.
#include "about/version_info.h"
#include "app/ufmMain.h"
#include "toolkit/application.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    ApplyVersionInfo();
    try {
        Application->Initialize();
        Application->SetTitle("Varnel");
        Application->CreateForm(fmMain);
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    }
    return 0;
}
