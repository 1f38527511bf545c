#pragma once
// Runs an event handler the way the toolkit's message dispatch does: an Exception that escapes
// it is reported in the error box, and the program carries on.

#include <functional>

void DispatchEvent(const std::function<void()>& handler);
