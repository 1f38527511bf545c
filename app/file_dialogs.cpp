#include "app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Qt's file dialog keeps its sidebar, history and view in the user's "QtProject" settings file
// when it is destroyed. The program keeps nothing in the user's folders, so while a dialog lives
// the user's settings path points to a folder of its own, removed afterwards.
class DialogSettingsAside {
public:
    DialogSettingsAside() {
        if (folder_.isValid()) SetUserPath(folder_.path());
    }
    ~DialogSettingsAside() {
        if (folder_.isValid())
            SetUserPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    DialogSettingsAside(const DialogSettingsAside&) = delete;
    DialogSettingsAside& operator=(const DialogSettingsAside&) = delete;

private:
    static void SetUserPath(const QString& path) {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, path);
    }
    QTemporaryDir folder_;
};

// "JSON run record (*.json)" -> "json".
QString FilterSuffix(const QString& filter) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)")).match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString Ask(QFileDialog& dialog, const QString& objectName, const QString& title,
            const QStringList& filters) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString AskSaveFileName(QWidget* owner, const QString& objectName, const QString& title,
                        const QString& defaultPath, const QStringList& filters) {
    const DialogSettingsAside settingsAside; // outlives the dialog, which writes as it goes
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix takes the chosen filter's, and so does the default name.
    dialog.setDefaultSuffix(FilterSuffix(filters.value(0)));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         const QString suffix = FilterSuffix(filter);
                         dialog.setDefaultSuffix(suffix);
                         // The name in the field follows the type, as a person expects.
                         QStringList names = dialog.selectedFiles();
                         if (names.isEmpty()) return;
                         QFileInfo name(names.constFirst());
                         if (!name.fileName().isEmpty() && !suffix.isEmpty())
                             dialog.selectFile(name.completeBaseName() + "." + suffix);
                     });
    dialog.setDirectory(QFileInfo(defaultPath).absolutePath());
    dialog.selectFile(QFileInfo(defaultPath).fileName());
    return Ask(dialog, objectName, title, filters);
}

QString AskOpenFileName(QWidget* owner, const QString& objectName, const QString& title,
                        const QString& directory, const QStringList& filters) {
    const DialogSettingsAside settingsAside;
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(directory);
    return Ask(dialog, objectName, title, filters);
}

QString ResultsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}
