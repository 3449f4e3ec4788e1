#pragma once
// KWin's scripting over D-Bus (org.kde.kwin.Scripting), the one way KWin lets a client place
// another client's window exactly and the one way its stacking order can be read at any number
// of windows: a small script, written to a private file, loaded and run, acts or answers and
// unloads itself. The Plasma window protocol's request_move is interactive only, and its stacking
// order events are single messages that outgrow what a Wayland message can carry (a client bound
// where they exist is dropped at about 105 windows).

#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/kwin/KwinWindows.h"

class KwinStackingReply;

class KwinScripting {
 public:
  KwinScripting();
  ~KwinScripting();
  KwinScripting(const KwinScripting&) = delete;
  KwinScripting& operator=(const KwinScripting&) = delete;

  // Asks KWin to give the window with this uuid the frame rectangle; false when KWin cannot be
  // asked (no session bus, no scripting) or refused, or the uuid is no uuid.
  bool MoveFrame(const std::string& uuid, int left, int top, int width, int height);

  // Every window KWin manages, bottom of its stacking order first; nothing when KWin cannot be
  // asked or has not answered by the deadline.
  std::optional<std::vector<KwinWindows::Stacked>> StackingOrder(QDeadlineTimer deadline);

 private:
  // Writes the script to file and has KWin load it under name and run it; false when KWin cannot
  // be asked, refused, or did not answer by the deadline.
  bool Run(const QString& file, const QString& name, const QByteArray& text,
           QDeadlineTimer deadline);
  // The script files written so far are removed at the end; each is rewritten at its next run.
  bool Directory();

  std::unique_ptr<QTemporaryDir> directory_;
  QString moveName_;
  QString stackingName_;
  // The connection KWin's stacking script calls back, opened at the first read.
  std::unique_ptr<KwinStackingReply> reply_;
  quint64 requests_ = 0;
  // The path a loaded script runs at: 5.27 puts it at the root, KWin 6 under /Scripting.
  bool scriptAtRoot_ = true;
};
