/*
 * Translates access patterns and transfer kinds to the words of a record and back. Reading back
 * tries each listed value through the writing function, so the spelling is kept in one place for
 * both directions.
 */
#include "engine/profile_keys.h"

const char* AccessKey(AccessPattern access) {
    return access == AccessPattern::Sequential ? "sequential" : "random";
}

std::optional<AccessPattern> AccessFromKey(const std::string& key) {
    for (AccessPattern access : {AccessPattern::Sequential, AccessPattern::Random})
        if (key == AccessKey(access)) return access;
    return std::nullopt;
}

const char* TransferKey(TransferKind transfer) {
    switch (transfer) {
    case TransferKind::Read:
        return "read";
    case TransferKind::Write:
        return "write";
    case TransferKind::ReadWrite:
        return "rw";
    }
    return "read";
}

std::optional<TransferKind> TransferFromKey(const std::string& key) {
    // An unknown or differently cased word gives none. A new kind has to be added to this list as
    // well as to the switch above, or its word is written but not read back.
    for (TransferKind transfer : {TransferKind::Read, TransferKind::Write, TransferKind::ReadWrite})
        if (key == TransferKey(transfer)) return transfer;
    return std::nullopt;
}
