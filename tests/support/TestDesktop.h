#pragma once
// A desktop the shared contract of the form's commands runs on (CommandsContract): how it makes
// windows of another program, closes them and tells what became of them, and the table of what
// it does with each command. Windows are the desktop's own tokens; the form finds them by their
// titles, which each test keeps unique.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

#include "FormCommands.h"
#include "cli/ExitStatus.h"

class TestDesktop {
 public:
  // What a command came to, as the user and the desktop see it.
  enum class Effect {
    kActivated,  // the window is the active one
    kMinimized,  // minimized, still there and listed
    kMoved,      // its frame's top-left at the point typed (as the desktop lands it), same size
    kNothing,    // nothing changed: the list, the selection and the window stay as they were
    kDropped,    // taken for done: the list is rebuilt, without the window
  };
  enum class Box { kNone, kClose, kMove };
  struct Outcome {
    Effect effect = Effect::kNothing;
    Box box = Box::kNone;
    // The code the close message ends with.
    unsigned long closeCode = 0;
    // What GetLastError() says right after the command; nullopt where the test does not ask.
    std::optional<unsigned long> lastError;
  };
  // The desktop's table: one row per command, on a listed window and on one closed before.
  struct Table {
    Outcome listed[4];  // by FormCommand: Show, Minimize, Close, Move
    Outcome closed[4];
    // Whether the grid's popup menu can be opened there by a synthesized right click.
    bool popupMenu = false;
    // Whether a frame moved far past the screen's left edge lands where asked; X11's managers
    // each keep such a frame on the screen by a rule of their own.
    bool movesFarOffTheScreen = false;
  };

  // How the real program runs from the command line on this desktop, for the contract's rows
  // given through it.
  struct CommandLine {
    // Set over the test's own environment (a null value removes one).
    QMap<QString, QString> environment;
    // Each run numbers the windows anew (Wayland: the program is a client like any other) rather
    // than naming them by the system's own handles (X11, Windows).
    bool handlesPerRun = false;
  };

  virtual ~TestDesktop() = default;

  virtual const Table& Can() const = 0;
  // Starts what makes the windows, for one test; false, with a warning, when it did not start.
  virtual bool Start() = 0;
  // Ends it, and its windows with it.
  virtual void Stop() = 0;
  // Once the form is shown: the desktop has taken it in.
  virtual bool FormShown() { return true; }
  // A normal window of another program titled so, once the desktop has taken it in; 0 on failure.
  virtual int Make(const QByteArray& title) = 0;
  // Closes the window as its program would, and waits until the desktop has let it go.
  virtual bool Close(int window) = 0;
  // Makes the window the active one as another program would (a pager, the user).
  virtual bool Activate(int window) = 0;
  virtual bool Active(int window) = 0;
  virtual bool Minimized(int window) = 0;
  // The outer frame in screen coordinates; nullopt when it cannot be read.
  virtual std::optional<QRect> Frame(int window) = 0;
  // A round trip to whoever moves the windows (the desktop, the helper client): whatever was on
  // its way before has landed after it. False when it did not come back.
  virtual bool RoundTrip() { return true; }
  // Where the frame's top-left lands when moved to the point.
  virtual QPoint Landing(const QPoint& target) const { return target; }
  // The owner column of the windows made.
  virtual QString Owner() const = 0;
  // Where the desktop's witness of the requests sent to windows stands, and the requests since;
  // nullopt where there is no such witness.
  virtual qint64 Mark() const { return 0; }
  virtual std::optional<QList<QByteArray>> WindowRequestsSince(qint64 /*mark*/) const {
    return std::nullopt;
  }

  // nullopt where there is no program of the desktop's to run (a desktop made of a table).
  virtual std::optional<CommandLine> CommandLineRun() const { return std::nullopt; }

  // The command line's exit status for what the form comes to. On a listed window: done where
  // the form did it, not offered where the form showed a box or did nothing. A window closed
  // before is gone whatever the form made of it (a box, nothing, the list rebuilt): the command
  // line asks the desktop whether the window exists before any verb.
  static int CommandLineStatus(const Outcome& outcome, bool closedBefore) {
    if (closedBefore) return ExitStatus::kGone;
    if (outcome.box != Box::kNone) return ExitStatus::kNotOffered;
    switch (outcome.effect) {
      case Effect::kActivated:
      case Effect::kMinimized:
      case Effect::kMoved:
        return ExitStatus::kDone;
      case Effect::kNothing:
        return ExitStatus::kNotOffered;
      case Effect::kDropped:
        return ExitStatus::kGone;
    }
    return ExitStatus::kNotOffered;
  }

  static const Outcome& Listed(const Table& table, FormCommand command) {
    return table.listed[static_cast<int>(command)];
  }
  static const Outcome& Closed(const Table& table, FormCommand command) {
    return table.closed[static_cast<int>(command)];
  }
};
