#pragma once
// Polls a condition until it holds or the deadline passes, processing Qt events meanwhile when an
// application object exists. For waiting on the window manager instead of sleeping.

#include <functional>

// True as soon as condition() is true; false when timeoutMs passed without it.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
