// libFuzzer target: any bytes as a mount table (/proc/<pid>/mountinfo), line by line and whole.
#include "platform/block_device.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const std::optional<MountEntry> entry = ParseMountInfoLine(line)) entry->Options();
    for (const char* path : {"/", "/var/tmp/x", ""}) {
        std::istringstream table(text);
        if (const std::optional<MountEntry> mount = FindMount(table, "0:42", path))
            mount->Options();
    }
    return 0;
}
