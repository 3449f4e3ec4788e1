#pragma once
// The window-placement services on Windows are the system's, which platform/WinApi.h brings.

#include "platform/WinApi.h"
