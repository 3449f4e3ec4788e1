#pragma once
// Moves a window through KWin's scripting over D-Bus, the one way KWin lets a client place
// another client's window exactly: a small script, written to a private file, loaded and run
// (org.kde.kwin.Scripting), sets the window's frame geometry and unloads itself. The Plasma window
// protocol's request_move is interactive only.

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

class KwinScripting {
 public:
  KwinScripting();
  ~KwinScripting();
  KwinScripting(const KwinScripting&) = delete;
  KwinScripting& operator=(const KwinScripting&) = delete;

  // Asks KWin to give the window with this uuid the frame rectangle; false when KWin cannot be
  // asked (no session bus, no scripting) or refused, or the uuid is no uuid.
  bool MoveFrame(const std::string& uuid, int left, int top, int width, int height);

 private:
  // The script file of the last move, removed at the next and at the end.
  void RemoveScript();

  std::unique_ptr<QTemporaryDir> directory_;
  QString script_;
  QString name_;
};
