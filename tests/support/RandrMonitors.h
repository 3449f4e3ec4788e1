#pragma once
// RandR 1.5 monitors on an Xvfb display: one screen cut into several monitors, as a desktop of
// several monitors shows itself to every client, RandR-only window managers included. The
// server's own Xinerama, which follows its RandR monitors, tells the same rectangles.

#include <QRect>
#include <QString>
#include <vector>

class XClient;

// Makes monitors (rectangles of the root, the first primary, the last owning the screen's output)
// the display's monitors, in place of the one the server made for its output. x is a connection to
// the display that stays open: an X server forgets such monitors when its last client leaves.
// Answers what went wrong, empty when the server then tells exactly these monitors.
QString SetRandrMonitors(XClient& x, const QString& display, const std::vector<QRect>& monitors);
