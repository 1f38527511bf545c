#pragma once
// File functions of the kernel, with their names and meaning, over POSIX.

#include "platform/win_types.h"

#include <functional>
#include <memory>
#include <string>

struct FileObject; // an open file: descriptor plus what it was opened with
using HANDLE = FileObject*;
inline HANDLE const INVALID_HANDLE_VALUE = nullptr;

// Access.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
// Disposition.
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
// Flags and attributes: cache control.
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;     // cached, no hint
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100u;  // cached, no hint
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;    // direct I/O (O_DIRECT)
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;   // POSIX_FADV_RANDOM
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u; // POSIX_FADV_SEQUENTIAL
// Move methods.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Opens or creates a file. Share mode 0 holds an exclusive lock while the handle is open. Never
// follows a symbolic link in the last path component; the descriptor is not inherited.
// Returns INVALID_HANDLE_VALUE on failure, with the reason in GetLastError().
HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   void* securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                   HANDLE templateFile);

// Moves the whole count or fails; a partial transfer is continued until done or an error.
// A write that cannot complete (a full disk) fails. A read stops early only at end of file,
// and then succeeds with the smaller count.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               void* overlapped);
BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);

// Positions past 2 GiB take the high part. Returns the low part of the new position, or
// INVALID_SET_FILE_POINTER on failure (then the error is set).
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileA(const char* fileName);

// Creates a new, empty file readable only by its owner, with a unique name that begins with the
// prefix, in the directory. Never reuses or follows an existing name. Writes the full path into
// tempFileName (MAX_PATH + 1 characters). Returns nonzero on success; on failure 0, with
// tempFileName empty and the reason in GetLastError(). Only unique 0 is supported.
UINT GetTempFileNameA(const char* pathName, const char* prefixString, UINT unique,
                      char* tempFileName);

// The directory for large temporary files, with a closing separator: $TMPDIR when set, otherwise
// /var/tmp/. Returns the length written, or the size needed when the buffer is too small.
DWORD GetTempPathA(DWORD bufferLength, char* buffer);

// What a handle was opened with, for the program's own checks and tests.
struct FileOpenInfo {
    bool directIo = false;
    int accessHint = 0; // the posix_fadvise advice applied, 0 for none (POSIX_FADV_NORMAL)
    bool writable = false;
    bool readable = false;
};
FileOpenInfo GetFileOpenInfo(HANDLE file);

// What the file functions did to a file, for tests that check a mode was really applied: each
// successful open with what it applied, and each successful flush.
struct FileEvent {
    enum class Kind { Opened, Flushed };
    Kind kind;
    std::string fileName;
    FileOpenInfo info;
};
// A process-wide test seam; an empty function stops the reports.
void SetFileEventObserverForTesting(std::function<void(const FileEvent&)> observer);

// Closes the handle when it goes out of scope.
struct HandleCloser {
    void operator()(FileObject* file) const { CloseHandle(file); }
};
using UniqueHandle = std::unique_ptr<FileObject, HandleCloser>;
