#pragma once
// The states a window manager records for a client window in its WM_STATE property (ICCCM 4.1.3.1).

#include <cstdint>

enum class IcccmState : std::uint32_t { Withdrawn = 0, Normal = 1, Iconic = 3 };
