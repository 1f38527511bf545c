// The folder browser: a modal directory picker over the program's window.
#include "platform/shell_api.h"

#include "platform/no_settings_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <string>

struct ITEMIDLIST {
    std::string path; // absolute, in the file system's encoding
};

namespace {

// Copies text into a MAX_PATH buffer; false, with the buffer empty, when it does not fit.
bool CopyIfFits(const std::string& text, char* out) {
    if (text.size() >= MAX_PATH) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// With no root the browser starts at the desktop: the user's desktop folder, or home when the
// desktop folder does not exist.
QString DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop;
    return QDir::homePath();
}

} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderA(const BROWSEINFOA* browseInfo) {
    // Widgets need a QApplication; without one there is nothing to show the browser on.
    if (browseInfo == nullptr ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        SetLastError(EINVAL);
        return nullptr;
    }

    // The dialog would keep its history and layout in the user's settings.
    KeepNoSettingsFiles();
    QFileDialog dialog(browseInfo->hwndOwner);
    dialog.setObjectName(QStringLiteral("folderBrowser"));
    if (browseInfo->lpszTitle != nullptr)
        dialog.setWindowTitle(QString::fromLocal8Bit(browseInfo->lpszTitle));
    dialog.setFileMode(QFileDialog::Directory);
    // The built-in dialog behaves the same on every desktop and can be driven by tests.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(browseInfo->pidlRoot != nullptr
                            ? QFile::decodeName(browseInfo->pidlRoot->path.c_str())
                            : DesktopFolder());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;

    const QFileInfo picked(dialog.selectedFiles().constFirst());
    const QString absolutePath = QDir::cleanPath(picked.absoluteFilePath());
    if (browseInfo->pszDisplayName != nullptr)
        CopyIfFits(QFile::encodeName(picked.fileName()).toStdString(), browseInfo->pszDisplayName);
    return new ITEMIDLIST{QFile::encodeName(absolutePath).toStdString()};
}

BOOL SHGetPathFromIDListA(PIDLIST_ABSOLUTE idList, char* path) {
    if (path == nullptr) return FALSE;
    if (idList == nullptr) {
        path[0] = '\0';
        return FALSE;
    }
    return CopyIfFits(idList->path, path) ? TRUE : FALSE;
}

void CoTaskMemFree(void* block) {
    delete static_cast<ITEMIDLIST*>(block);
}
