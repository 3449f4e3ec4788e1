#pragma once

#include <QString>

#include "platform/WinApi.h"

// Called once per top-level window by EnumWindows with the main form as param; adds one row.
BOOL CALLBACK EnumWindowsProc(HWND handle, LPARAM form);

// A handle as the list shows it: unsigned decimal, whatever its top bit.
QString HandleText(HWND handle);
// The last path element of an executable name (after the last "\", "/" or ":").
QString LastPathElement(const QString& name);
