// Handing a web address or file to the desktop's opener.
#include "platform/shell_api.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace {

// Values ShellExecuteA returns; above 32 means success.
constexpr long kOpened = 33;
constexpr long kFileNotFound = 2;
constexpr long kNoAssociation = 31;

long Fail(long result, int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return result;
}

} // namespace

QWidget* GetDesktopWindow() {
    return nullptr;
}

long ShellExecuteA(QWidget* /*parent*/, const char* operation, const char* file,
                   const char* parameters, const char* directory, int /*showCommand*/) {
    if (operation != nullptr && std::strcmp(operation, "open") != 0)
        return Fail(kNoAssociation, EINVAL);
    if (parameters != nullptr || directory != nullptr) return Fail(kNoAssociation, EINVAL);
    if (file == nullptr || file[0] == '\0') return Fail(kFileNotFound, ENOENT);

    // The address goes to the opener as data; no shell ever sees it.
    const QUrl url = QUrl::fromUserInput(QString::fromUtf8(file));
    if (!url.isValid()) return Fail(kFileNotFound, ENOENT);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return Fail(kFileNotFound, ENOENT);
    if (!QDesktopServices::openUrl(url)) return Fail(kNoAssociation, ENOEXEC);
    return kOpened;
}
