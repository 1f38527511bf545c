// Where large temporary files go, and making a fresh one with a unique name.
#include "platform/file_api.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kNameSuffix[] = ".tmp";
constexpr int kNameSuffixLength = sizeof kNameSuffix - 1;

UINT Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return 0;
}

} // namespace

UINT GetTempFileNameA(const char* pathName, const char* prefixString, UINT unique,
                      char* tempFileName) {
    if (tempFileName == nullptr) return Fail(EINVAL);
    tempFileName[0] = '\0';
    if (unique != 0) return Fail(EINVAL);
    if (pathName == nullptr || pathName[0] == '\0') return Fail(ENOENT);
    const std::string prefix = prefixString != nullptr ? prefixString : "";
    // The name must land in the directory itself, not somewhere below it.
    if (prefix.find('/') != std::string::npos) return Fail(EINVAL);

    std::string path = pathName;
    if (path.back() != '/') path += '/';
    path += prefix;
    path += "XXXXXX";
    path += kNameSuffix;
    // Shorter than MAX_PATH, so the name and its terminator fit even a MAX_PATH buffer.
    if (path.size() >= MAX_PATH) return Fail(ENAMETOOLONG);

    // O_EXCL underneath: an existing name, symbolic links included, is never taken over.
    const int fd = mkostemps(path.data(), kNameSuffixLength, O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    // mkostemps already asks for 0600 but the umask could narrow it; make it exact.
    const bool ownerOnly = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const int modeErrno = errno;
    const bool closed = close(fd) == 0;
    const int closeErrno = errno;
    if (!ownerOnly || !closed) {
        unlink(path.c_str());
        return Fail(!ownerOnly ? modeErrno : closeErrno);
    }

    std::memcpy(tempFileName, path.c_str(), path.size() + 1);
    return 1;
}

DWORD GetTempPathA(DWORD bufferLength, char* buffer) {
    // Not /tmp: it is often memory-backed, and a test file the size of memory would not fit.
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string path =
        fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment : "/var/tmp/";
    if (path.back() != '/') path += '/';

    const auto neededWithTerminator = static_cast<DWORD>(path.size() + 1);
    if (buffer == nullptr || bufferLength < neededWithTerminator) return neededWithTerminator;
    std::memcpy(buffer, path.c_str(), neededWithTerminator);
    return neededWithTerminator - 1;
}
