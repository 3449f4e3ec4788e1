#pragma once
// Polls a condition until it holds or the deadline passes, processing Qt events meanwhile when an
// application object exists. For waiting on the window manager instead of sleeping.
//
// Every time limit of the tests comes from here. A window manager may take its time on a busy
// machine with two cores; QUANDREL_TEST_TIME_SCALE (a positive number, 1 when unset or not a
// number) multiplies every limit, so that a slow desktop gets longer without any test changing.

#include <functional>

// The factor from QUANDREL_TEST_TIME_SCALE.
double TimeScale();
// ms times the factor.
int ScaledMs(int ms);
// How long a test waits for the server or the window manager to get somewhere: 5 s, scaled.
int DeadlineMs();

// True as soon as condition() is true; false when timeoutMs passed without it.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = DeadlineMs());
