// Where the test file goes: the temporary directory, the program's own directory, or a folder the
// user picks. The choice is named in the message list and in the group's hint.
#include "app/ufmMain.h"
#include "platform/file_api.h"
#include "platform/shell_api.h"
#include "toolkit/application.h"

#include <cstring>

namespace {

enum PathItem { TempDirectory = 0, ApplicationPath = 1, UserDefinedPath = 2 };

// The drive and directory of a path: everything up to and including its last separator.
QString DirectoryOf(const QString& filePath) {
    const qsizetype lastSeparator =
        std::max(filePath.lastIndexOf(QLatin1Char('/')), filePath.lastIndexOf(QLatin1Char('\\')));
    return filePath.left(lastSeparator + 1);
}

void RefuseLongPath(const QString& directory) {
    Application->MessageBox("The folder's path is too long for a test file.", Application->Title(),
                            MB_OK,
                            QString("Paths of up to %1 characters can be used; the temporary "
                                    "directory is used instead.\n%2")
                                .arg(MAX_PATH - 1)
                                .arg(directory));
}

} // namespace

void TfmMain::cPathClick(TObject*) {
    bool chosen = false;
    switch (cPath->ItemIndex()) {
    case ApplicationPath:
        chosen = SetTestPath(DirectoryOf(Application->ExeName()));
        break;
    case UserDefinedPath:
        chosen = BrowseForTestFolder();
        break;
    default:
        break;
    }
    if (!chosen) {
        // Cancelled or refused: back to the temporary directory, which runs this handler once
        // more, nested, before the write returns.
        if (cPath->ItemIndex() != TempDirectory) cPath->SetItemIndex(TempDirectory);
        GetTempPathA(MAX_PATH, TestPath);
    }
    const QString path = QString::fromLocal8Bit(TestPath);
    cMsg->Clear();
    AddMessage("Testpath: " + path);
    cPath->SetHint(path);
    emit TestFolderChanged();
}

bool TfmMain::SetTestPath(const QString& directory) {
    const QByteArray bytes = directory.toLocal8Bit();
    if (bytes.size() >= static_cast<qsizetype>(MAX_PATH)) {
        RefuseLongPath(directory);
        return false;
    }
    std::memcpy(TestPath, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
    return true;
}

bool TfmMain::BrowseForTestFolder() {
    BROWSEINFOA browseInfo;
    browseInfo.hwndOwner = fmMain;
    browseInfo.lpszTitle = "Select a file location to test";
    browseInfo.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderA(&browseInfo);
    if (picked == nullptr) return false;
    char folder[MAX_PATH];
    const BOOL fits = SHGetPathFromIDListA(picked, folder);
    CoTaskMemFree(picked);
    if (!fits) {
        RefuseLongPath(QString());
        return false;
    }
    std::memcpy(TestPath, folder, std::strlen(folder) + 1);
    return true;
}
