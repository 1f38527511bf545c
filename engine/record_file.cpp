#include "engine/record_file.h"

#include "engine/record_json.h"
#include "engine/text_position.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

// How deep the text's arrays and objects nest, outside strings; stops counting past the limit.
int NestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kDeepestRecordNesting) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

RecordLoad Refused(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

// What every reason about a file's contents begins with: the reader is told first what the file
// is not, then why.
RecordLoad NotARecord(const std::string& why) {
    return Refused("is not a Varnel record: " + why);
}

RecordLoad TooLarge() {
    return Refused("is too large to be a Varnel record (more than " +
                   std::to_string(kLargestRecordFileBytes >> 20) + " MB)");
}

// The parser's fault in words a reader of the file can act on: where the text stops being JSON,
// or that it ends before its JSON does. faultByte is the parser's count of the bytes it had read
// when it gave up, the fault's own byte last; past the text's end when it ran out.
RecordLoad NotJson(std::string_view text, std::size_t faultByte) {
    const std::size_t lastFilled = text.find_last_not_of(" \t\n\r");
    if (lastFilled == std::string_view::npos)
        return NotARecord(text.empty() ? "the file is empty" : "the file holds only blank space");
    if (faultByte > text.size())
        return NotARecord("the text ends at " + PositionText(PositionOf(text, lastFilled)) +
                          " before its JSON is complete, as if the file had been cut short");
    return NotARecord("the text is not valid JSON at " +
                      PositionText(PositionOf(text, faultByte > 0 ? faultByte - 1 : 0)));
}

} // namespace

RecordLoad RecordFromText(std::string_view text) {
    if (text.size() > kLargestRecordFileBytes) return TooLarge();
    // The parser keeps no limit of its own; a record is never nested this deep.
    if (NestingDepth(text) > kDeepestRecordNesting)
        return NotARecord("it nests more than " + std::to_string(kDeepestRecordNesting) +
                          " levels deep");
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::out_of_range&) {
        // The only range fault of a parse: a number beyond what a double holds (1e999).
        return NotARecord("it holds a number too large for any record");
    } catch (const nlohmann::json::parse_error& fault) {
        return NotJson(text, fault.byte);
    } catch (const nlohmann::json::exception&) {
        // No other fault is known of a parse; its text is the parser's, not the reader's.
        return NotARecord("the text is not valid JSON");
    }
    std::string reason;
    std::optional<RunRecord> record = RecordFromJson(document, &reason);
    if (!record) return NotARecord(reason);
    return {std::move(record), {}};
}

RecordLoad LoadRecordFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A FIFO or a device would never end or never be a record: only regular files are opened.
    const fs::file_status status = fs::status(path, error);
    if (error) return Refused("cannot be read: " + error.message());
    if (!fs::is_regular_file(status)) return Refused("is not a regular file");
    const std::uintmax_t sizeBytes = fs::file_size(path, error);
    if (error) return Refused("cannot be read: " + error.message());
    if (sizeBytes > kLargestRecordFileBytes) return TooLarge();
    std::ifstream file(path, std::ios::binary);
    if (!file) return Refused("cannot be read: " + std::string(std::strerror(errno)));
    // One byte more than it holds shows a file that grew meanwhile.
    std::string text(static_cast<std::size_t>(sizeBytes) + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) return Refused("cannot be read: " + std::string(std::strerror(errno)));
    if (static_cast<std::uintmax_t>(file.gcount()) > sizeBytes)
        return Refused("changed while it was read");
    text.resize(static_cast<std::size_t>(file.gcount()));
    return RecordFromText(text);
}
