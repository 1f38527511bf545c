/*
 * Catches only Exception; other types pass through, and without an Application it is rethrown.
 */
#include "toolkit/dispatch.h"

#include "toolkit/application.h"
#include "toolkit/exception.h"

void DispatchEvent(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Exception& exception) {
        if (!Application) throw;
        Application->ShowException(exception);
    }
}
