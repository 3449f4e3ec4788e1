#pragma once
// Every process a test starts dies with the test. A test program that ends without running its
// destructors (a crash, a sanitizer's stop, SIGKILL) would otherwise leave its X server, window
// manager, helper clients and the program under test running, each holding on to the next run.
// The kernel's parent-death signal does it, set in the child itself between fork and exec.

#include <sys/types.h>

#include <QString>
#include <QStringList>

class QProcess;

// In a freshly forked child, before exec: the kernel sends signal to this process once parent
// ends; when parent has already gone, the child ends at once. Only calls what is safe after a fork.
void DieWithParent(pid_t parent, int signal);

// The same for the child that process starts from then on (it is killed).
void TieToTest(QProcess& process);

// Runs a command-line X client (xdotool, xrandr) on display (":N") to its end, tied to the test;
// answers its exit code, -1 when it did not run or end in time.
int RunOnDisplay(const QString& program, const QString& display, const QStringList& arguments);
