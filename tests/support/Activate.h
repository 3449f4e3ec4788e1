#pragma once
// Makes a window of the test process the active one the way a user does it, through the window
// manager (see XProbe::RequestActive), and waits until Qt sees it active. A window that was just
// shown is not given the focus by every window manager.

class QWidget;

// False when the window was not active within the tests' deadline.
[[nodiscard]] bool Activate(QWidget* window);
