#pragma once
// The words the window and varnel-cli use for test files that earlier runs left behind.

#include "platform/leftover_files.h"

#include <string>
#include <vector>

// "3 test files" / "1 test file".
std::string LeftoverCountText(std::size_t count);
// Their total size, in the program's units (1 MB = 1,048,576 bytes): "512 KB", "37 MB", "4.5 GB".
std::string LeftoverSizeText(const std::vector<LeftoverFile>& files);
// "2 test files (4.5 GB) that earlier runs did not delete are in /var/tmp/." The runs ended
// before they could delete them: killed, or the machine lost power.
std::string LeftoverFoundText(const std::vector<LeftoverFile>& files, const std::string& directory);
// The found text and the question after it, which names the files as "it" or "them" by their
// count: "1 test file (148 MB) ... is in /var/tmp/.\nDelete it?"
std::string LeftoverOfferText(const std::vector<LeftoverFile>& files, const std::string& directory);
