#pragma once
// The real program (QUANDREL_PROGRAM) run as a separate process on a private display, with its
// own configuration directory, driven as a user drives it: its main window found by its title,
// "E&xit" pressed with Alt+X, the close box through the window manager, and the boxes it shows
// found by their caption and dismissed with Enter.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class PrivateDisplay;

class QuandrelProcess {
 public:
  QuandrelProcess(PrivateDisplay& display, const QString& configHome);
  ~QuandrelProcess();
  QuandrelProcess(const QuandrelProcess&) = delete;
  QuandrelProcess& operator=(const QuandrelProcess&) = delete;

  // Sets a variable of the program's environment for the next Start.
  void SetEnvironment(const QString& name, const QString& value) { extra_.insert(name, value); }

  // Starts the program and waits until the window manager manages its main window (shown or
  // iconified); answers the main window's id, 0 when it did not come.
  quint32 Start();
  quint32 Window() const { return window_; }
  qint64 Pid() const { return process_.processId(); }

  // Presses Alt+X on the main window ("E&xit").
  bool Exit();
  // Presses the keys (xdotool's names) on the main window.
  bool Press(const QString& keys) { return PressKeys(window_, keys); }
  // Waits for the program to end; every box it shows meanwhile is counted and dismissed with
  // Enter. Answers the exit code, or -1 when the program crashed or did not end in time.
  int Finish(int* boxes);
  // Kills the program ms milliseconds from now unless it ended before; answers whether it ended
  // by itself.
  bool KillAfter(int ms);
  // The exit code of a program that has ended by itself; -1 when it crashed or was killed.
  int ExitCode() const;
  // How the program ended, for messages of failed checks: its status, or the signal that ended
  // it.
  QString Ending() const;
  // What the program wrote to its standard error, for messages of failed checks.
  QByteArray Output();

 private:
  // Activates the window, gives it the input focus and presses the keys (xdotool's names).
  bool PressKeys(quint32 window, const QString& keys);
  PrivateDisplay& display_;
  QString configHome_;
  QTemporaryDir runtime_;
  QProcess process_;
  QProcessEnvironment extra_;
  quint32 window_ = 0;
  QByteArray output_;
};
