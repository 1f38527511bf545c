#pragma once
// Test files that outlived their run (a killed process, a power cut), and the mark by which a
// run's file is known to be live from its creation to its deletion.
//
// The mark is a shared record lock on an open file description of its own (an OFD lock). The
// phases hold their file with flock locks, which never contend with record locks on a local
// file system, also within one process; and a record lock stays put when the phases close their
// own descriptors of the file, which a process-wide POSIX lock would not.

#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Whether a file system (by its statfs magic number) keeps the phases' flock locks apart from
// record locks. Network file systems (NFS, SMB) carry flock locks to the server as record locks,
// where the mark would contend with the phases' exclusive lock: there no file is marked, and
// none is offered as a leftover.
bool RecordLocksStayApartFromFlock(long fileSystemMagic);

class LiveFileMark {
public:
    LiveFileMark() = default;
    ~LiveFileMark() { Release(); }
    LiveFileMark(LiveFileMark&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LiveFileMark& operator=(LiveFileMark&& other) noexcept;
    LiveFileMark(const LiveFileMark&) = delete;
    LiveFileMark& operator=(const LiveFileMark&) = delete;

    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    friend LiveFileMark MarkFileLive(const char* path);
    explicit LiveFileMark(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Marks the file as live for as long as the mark is held. Waits while a leftover removal in
// another process holds the file; when that removal took it, the mark is not held and the error
// is ENOENT, and the caller makes a new file. Other errors (a file system without record locks)
// leave the file unmarked, with the reason in GetLastError().
LiveFileMark MarkFileLive(const char* path);

struct LeftoverFile {
    std::string path;
    std::int64_t sizeBytes = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// The files in the folder with the names GetTempFileNameA gives with this prefix that are
// regular files (not symbolic links), owned by this process's user, and that no process marks
// as live. A file whose liveness cannot be told is left out. Sorted by name.
std::vector<LeftoverFile> FindLeftoverFiles(const std::string& directory, const char* prefix);

enum class LeftoverRemoval { Removed, Live, Failed };

// Deletes a leftover unless it has become live, or the name no longer is the file that was
// found. On Failed the system's reason is in GetLastError().
LeftoverRemoval RemoveLeftoverFile(const LeftoverFile& file);
