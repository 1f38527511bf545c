#pragma once
// Shell functions: the folder browser and opening a web address, over Qt.

#include "platform/win_types.h"

class QWidget;

struct ITEMIDLIST; // a picked folder
using PIDLIST_ABSOLUTE = ITEMIDLIST*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;

struct BROWSEINFOA {
    QWidget* hwndOwner = nullptr;
    PIDLIST_ABSOLUTE pidlRoot = nullptr;
    char* pszDisplayName = nullptr;
    const char* lpszTitle = nullptr;
    UINT ulFlags = 0;
};

// Shows a modal folder browser over the owner; returns the picked folder, or nullptr when
// cancelled. Release the result with CoTaskMemFree.
PIDLIST_ABSOLUTE SHBrowseForFolderA(const BROWSEINFOA* browseInfo);
// Writes the folder's file-system path (MAX_PATH characters at most) into path. Returns FALSE,
// with path empty, when the path does not fit.
BOOL SHGetPathFromIDListA(PIDLIST_ABSOLUTE idList, char* path);
void CoTaskMemFree(void* block);

constexpr int SW_HIDE = 0;
QWidget* GetDesktopWindow();
// Hands the file or web address to the desktop's handler. Returns a value above 32 on success.
// Parameters and directory are not supported and must be null.
long ShellExecuteA(QWidget* parent, const char* operation, const char* file,
                   const char* parameters, const char* directory, int showCommand);
