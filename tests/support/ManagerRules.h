#pragma once
// What the window manager the tests run under (QUANDREL_WM, openbox when unset) does by its own
// rules, where those rules and not the program decide where a window lands. A test that meets
// such a rule checks the outcome the rule gives, so the program is still held to it.

namespace ManagerRules {

// metacity, marco, mutter and kwin put a new window that fits on the screen wholly on it, even
// where it asked to be partly outside.
bool KeepsNewWindowsWhollyOnScreen();

// metacity, marco and mutter also keep a mapped window wholly on the screen when a program or a
// pager moves it partly outside; kwin follows such a move exactly.
bool KeepsMovedWindowsWhollyOnScreen();

// fluxbox announces _NET_REQUEST_FRAME_EXTENTS but answers it only for a window it has framed,
// never for one that was not mapped yet.
bool AnswersFrameExtentsOfUnmappedWindows();

// xfwm4, metacity, marco, mutter and kwin learn the monitors from RandR only; a display whose
// heads only Xinerama tells (the tests' Xephyr) is one monitor to them, and they move a window
// on another head onto the first.
bool SeesMonitorsThroughRandrOnly();

// xfwm4 knows a RandR monitor only when the monitor owns an output; on an Xvfb cut into several
// monitors, whose one output the last monitor owns, it knows that monitor alone. It moves a new
// window that is not wholly on that monitor onto it, by the least move, and follows a move the
// program asks for once the window is mapped.
bool KnowsOnlyMonitorsWithAnOutput();

// metacity and marco put a new window that spans two monitors wholly on the one that holds most of
// it, by the least move, and keep it there when the program asks for the spanning place again.
bool KeepsNewWindowsOnOneMonitor();

// icewm and fluxbox draw a panel of their own (taskbar, toolbar) and leave it out of the work
// area once it is up, a moment after they frame windows.
bool ReservesPanelRoom();

// mutter keeps a minimized window mapped (its compositor hides it): WM_STATE says Iconic while
// the window and its frame stay viewable.
bool KeepsMinimizedWindowsMapped();

// mutter maximizes a new window that covers nearly all of the work area.
bool MaximizesNearlyFullWindows();

// kwin shows a window it has just framed with its client at the root's origin for a moment, then
// puts it where it asked to be.
bool HoldsNewWindowsAtTheOrigin();

// fluxbox follows a client's request to raise its window only while that window holds the focus
// (or none does); a pager's activation raises any window.
bool RaisesOnlyTheFocusedWindow();

// fluxbox, xfwm4, marco and metacity iconify a window on its client's or a pager's request even
// where they leave minimize out of its allowed actions; openbox, kwin, icewm and mutter do not.
bool IconifiesAgainstItsAllowedActions();

// openbox moves the windows of a monitor that has gone onto one that remains; the others leave them
// where they were, off every monitor.
bool MovesWindowsOffARemovedMonitor();
// icewm leaves its panel out of the work area on a screen of 1024 x 768 but not on one of 5400 x
// 5300 cut into RandR monitors: there the display never gets ready (PrivateDisplay waits for the
// panel's room).
bool TakesNoPanelRoomOnALargeScreenOfMonitors();
}  // namespace ManagerRules
