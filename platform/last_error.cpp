// The system's words for an error code.
#include "platform/win_types.h"

#include <cstring>

namespace {
thread_local char errorText[256];
} // namespace

const char* SystemErrorText(DWORD errorCode) {
    // The GNU strerror_r may return a static string instead of filling the buffer; either way the
    // result stays valid until this thread asks again.
    const char* text = strerror_r(static_cast<int>(errorCode), errorText, sizeof errorText);
    return text;
}
