#pragma once
// Test-side driver of quandrel-winhelper: starts the helper client (a separate process making
// real top-level windows), sends it commands and reads each answer with a deadline. The helper
// and its windows go away when this object does.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "HelperExchange.h"

class WindowHelper {
 public:
  struct Options {
    std::optional<QByteArray> netWmName;  // _NET_WM_NAME (UTF-8); none when empty optional
    std::optional<QByteArray> wmName;     // WM_NAME bytes, of type wmNameType
    QByteArray wmNameType = "STRING";     // STRING (Latin-1), UTF8_STRING or COMPOUND_TEXT
    bool mapped = true;
    bool overrideRedirect = false;
    QRect geometry{100, 100, 200, 150};
    bool staticGravity = false;  // else NorthWest
    bool setPid = true;          // _NET_WM_PID
    // Else a toolbar whose _MOTIF_WM_HINTS offer every function but minimize: no manager allows
    // minimizing it.
    bool minimizable = true;
  };

  WindowHelper();
  // A helper on the named X display rather than on $DISPLAY.
  explicit WindowHelper(const QByteArray& display);
  ~WindowHelper();
  WindowHelper(const WindowHelper&) = delete;
  WindowHelper& operator=(const WindowHelper&) = delete;

  bool Started() const { return started_; }
  qint64 Pid() const;
  static QString Program();

  // Sends one command line; answers the helper's reply line, or an empty array when none came
  // within timeoutMs (scaled as every limit of the tests).
  QByteArray Command(const QByteArray& line, int timeoutMs = 10000);
  // The text of the last failed command, for test diagnostics.
  const QByteArray& LastAnswer() const { return lastAnswer_; }

  // Each answers the new window id, 0 on failure.
  quint32 Create(const Options& options);
  quint32 CreateTitled(const QByteArray& utf8Title);
  quint32 CreateQt(const QString& title, const QRect& geometry);
  // n mapped windows titled prefix + index; empty on failure.
  std::vector<quint32> CreateMany(int n, const QByteArray& prefix = "Window ");

  bool Rename(quint32 window, const QByteArray& utf8Title);
  bool Map(quint32 window);
  bool Withdraw(quint32 window);  // unmap as ICCCM has a client withdraw its window
  // A stacking request to the window manager; where the manager raises only the window holding
  // the focus, a pager's activation goes first.
  bool Raise(quint32 window);
  bool Destroy(quint32 window);
  // The window becomes the owner of the selection (see RawWindows::Own).
  bool Own(quint32 window, const QByteArray& selection);
  // The helper takes the clipboard over, holding the text for a paste.
  bool SetClipboard(const QByteArray& utf8Text);

  static QByteArray Encode(const QByteArray& value);

 private:
  void Start(const QProcessEnvironment& environment);
  bool Ok(const QByteArray& line);
  quint32 Id(const QByteArray& line);

  QProcess process_;
  HelperExchange exchange_;
  bool started_ = false;
  QByteArray lastAnswer_;
};
