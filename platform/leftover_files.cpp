// Finding test files that outlived their run, and the live mark that tells them from a run's own.
#include "platform/leftover_files.h"
#include "platform/file_system_kinds.h"

#include "platform/owned_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Whether the file's file system keeps flock and record locks apart.
bool LocksStayApart(int fd) {
    struct statfs fileSystem {};
    return fstatfs(fd, &fileSystem) == 0 &&
           RecordLocksStayApartFromFlock(static_cast<long>(fileSystem.f_type));
}

constexpr char kNameSuffix[] = ".tmp";
constexpr std::size_t kUniqueLength = 6; // the XXXXXX of mkostemps

bool IsUniqueCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool HasTempFileName(const char* name, const std::string& prefix) {
    const std::size_t length = std::strlen(name);
    const std::size_t suffixLength = sizeof kNameSuffix - 1;
    if (length != prefix.size() + kUniqueLength + suffixLength) return false;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    if (std::strcmp(name + length - suffixLength, kNameSuffix) != 0) return false;
    return std::all_of(name + prefix.size(), name + prefix.size() + kUniqueLength,
                       IsUniqueCharacter);
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

int LockRetryingOnSignal(int fd, int command, struct flock& lock) {
    int result;
    do {
        result = fcntl(fd, command, &lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The open descriptor and the name still refer to the same file.
bool NameStillRefersTo(const char* path, const struct stat& opened) {
    struct stat named {};
    return lstat(path, &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

bool IsOwnRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == geteuid();
}

} // namespace

LiveFileMark& LiveFileMark::operator=(LiveFileMark&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void LiveFileMark::Release() {
    if (fd_ < 0) return;
    // Closing the last descriptor of the description drops its lock.
    close(fd_);
    fd_ = -1;
}

bool RecordLocksStayApartFromFlock(long fileSystemMagic) {
    return !OnTheNetwork(static_cast<unsigned long>(fileSystemMagic));
}

LiveFileMark MarkFileLive(const char* path) {
    OwnedFd fd(open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return {};
    }
    // There the mark would make the phases' own lock fail, and with it the run.
    if (!LocksStayApart(fd.get())) {
        SetLastError(EOPNOTSUPP);
        return {};
    }
    struct flock lock = WholeFile(F_RDLCK);
    // Waits only while a removal holds the file, which is a few system calls long.
    if (LockRetryingOnSignal(fd.get(), F_OFD_SETLKW, lock) != 0) {
        SetLastError(static_cast<DWORD>(errno));
        return {};
    }
    struct stat opened {};
    if (fstat(fd.get(), &opened) != 0) {
        SetLastError(static_cast<DWORD>(errno));
        return {};
    }
    // A removal that held the file before us has deleted it: the mark would guard nothing.
    if (!NameStillRefersTo(path, opened)) {
        SetLastError(ENOENT);
        return {};
    }
    return LiveFileMark(fd.release());
}

std::vector<LeftoverFile> FindLeftoverFiles(const std::string& directory, const char* prefix) {
    std::vector<LeftoverFile> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(directory.c_str()), closedir);
    if (!folder) return found;
    const std::string prefixText = prefix != nullptr ? prefix : "";
    std::string base = directory;
    if (base.empty() || base.back() != '/') base += '/';

    while (const dirent* entry = readdir(folder.get())) {
        if (!HasTempFileName(entry->d_name, prefixText)) continue;
        const std::string path = base + entry->d_name;
        // Only the user's own regular files are opened at all: opening a device can act on it.
        struct stat named {};
        if (lstat(path.c_str(), &named) != 0 || !IsOwnRegularFile(named)) continue;
        // O_NOFOLLOW and O_NONBLOCK: should the name have changed since, a symbolic link is
        // still not followed, nor does a FIFO hang the scan.
        const OwnedFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) continue;
        struct stat status {};
        if (fstat(fd.get(), &status) != 0 || !IsOwnRegularFile(status)) continue;
        // Where runs cannot mark their files, whether one holds it cannot be told.
        if (!LocksStayApart(fd.get())) continue;
        struct flock probe = WholeFile(F_WRLCK);
        if (LockRetryingOnSignal(fd.get(), F_OFD_GETLK, probe) != 0) continue;
        if (probe.l_type != F_UNLCK) continue; // a run holds it
        found.push_back(
            {path, static_cast<std::int64_t>(status.st_size), status.st_dev, status.st_ino});
    }
    std::sort(found.begin(), found.end(),
              [](const LeftoverFile& a, const LeftoverFile& b) { return a.path < b.path; });
    return found;
}

LeftoverRemoval RemoveLeftoverFile(const LeftoverFile& file) {
    const auto fail = [](int errorCode) {
        SetLastError(static_cast<DWORD>(errorCode));
        return LeftoverRemoval::Failed;
    };
    // Held with an exclusive record lock while it is deleted, so that a run which created the
    // file a moment ago either holds it first (and it stays) or finds it gone (and makes another).
    OwnedFd fd(open(file.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return LeftoverRemoval::Removed; // someone else was quicker
        return fail(errno);
    }
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) return fail(errno);
    if (status.st_dev != file.device || status.st_ino != file.inode || !IsOwnRegularFile(status))
        return fail(ESTALE);
    struct flock lock = WholeFile(F_WRLCK);
    if (LockRetryingOnSignal(fd.get(), F_OFD_SETLK, lock) != 0) {
        if (errno == EAGAIN || errno == EACCES) return LeftoverRemoval::Live;
        return fail(errno);
    }
    if (!NameStillRefersTo(file.path.c_str(), status)) return fail(ESTALE);
    if (unlink(file.path.c_str()) != 0) return fail(errno);
    return LeftoverRemoval::Removed;
}
