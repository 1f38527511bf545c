#include "app/accessible_names.h"

#include "app/ufmMain.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QToolButton>

namespace {

// The main window is a form, and a form is a QDialog, which Qt announces as a dialog: a screen
// reader would then take it for a box of some other window. It is the program's one window.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("TfmMain") || !object || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

void Name(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
}

} // namespace

void NameForScreenReaders(TfmMain& window) {
    static const bool installed = [] {
        QAccessible::installFactory(MainWindowAccessible);
        return true;
    }();
    (void)installed;

    Name(window.cTestMbs, QStringLiteral("Test size in MB"));
    Name(window.cChunkSize, QStringLiteral("Block size in KB"));
    Name(window.cSpinFileSize, QStringLiteral("Test size steps"));
    Name(window.cSpinFileSize->UpButton(), QStringLiteral("Double the test size"));
    Name(window.cSpinFileSize->DownButton(), QStringLiteral("Halve the test size"));
    Name(window.cSpinBlockSize, QStringLiteral("Block size steps"));
    Name(window.cSpinBlockSize->UpButton(), QStringLiteral("Double the block size"));
    Name(window.cSpinBlockSize->DownButton(), QStringLiteral("Halve the block size"));
    Name(window.lTestFileSize, QStringLiteral("Size of testfile"));
    Name(window.lChunksize, QStringLiteral("Block size"));
    Name(window.cInfo, QStringLiteral("About Varnel"));
    window.cInfo->setAccessibleDescription(QStringLiteral("Opens the about window (F1)"));
    Name(window.cWrites, QStringLiteral("Sequential write result"));
    Name(window.cReads, QStringLiteral("Sequential read result"));
    Name(window.cRandom, QStringLiteral("Random access result"));
    Name(window.cGauge, QStringLiteral("Progress of the running phase"));
    Name(window.cMsg, QStringLiteral("Messages"));
    // A toggle: pressed, the random phase writes as well as reads; its caption says the same.
    Name(window.cRandomReadWrite, QStringLiteral("Random test: read/write"));
}
