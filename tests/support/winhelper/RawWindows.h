#pragma once
// Plain X windows made over the helper's own xcb connection, with exactly the properties a test
// asks for.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "XClient.h"

struct RawWindowOptions {
  std::optional<QByteArray> netWmName;  // _NET_WM_NAME as UTF8_STRING
  std::optional<QByteArray> wmName;     // WM_NAME bytes
  QByteArray wmNameType = "STRING";     // STRING, UTF8_STRING or COMPOUND_TEXT
  bool mapped = true;
  bool overrideRedirect = false;
  int x = 100;
  int y = 100;
  int width = 200;
  int height = 150;
  bool staticGravity = false;  // else NorthWest, both declared in WM_NORMAL_HINTS
  bool setPid = true;          // _NET_WM_PID
  // Without it, the window is one that managers leave minimize out of the allowed actions of:
  // _MOTIF_WM_HINTS offers every function but minimize (which icewm, mutter, fluxbox, xfwm4,
  // marco and metacity heed), and its type is a toolbar (which openbox and kwin never minimize).
  bool minimizable = true;
};

class RawWindows {
 public:
  RawWindows();
  ~RawWindows();
  RawWindows(const RawWindows&) = delete;
  RawWindows& operator=(const RawWindows&) = delete;

  bool Connected() const;
  int FileDescriptor() const;
  // Reads and drops what arrived; the windows need no event handling of their own.
  void DrainEvents();

  // Sends the requests without waiting.
  xcb_window_t Create(const RawWindowOptions& options);
  void SetNetWmName(xcb_window_t window, const QByteArray& utf8);
  void SetWmName(xcb_window_t window, const QByteArray& bytes, const QByteArray& type);
  void Map(xcb_window_t window);
  void Withdraw(xcb_window_t window);
  void Destroy(xcb_window_t window);
  void Raise(xcb_window_t window);
  // Asks the window manager, as a pager, to activate the window; a window that does not exist
  // or a request that failed on the way makes the next Sync report an error.
  void Activate(xcb_window_t window);
  // Lets the windows outlive this process (close-down mode RetainPermanent).
  void RetainWindows();
  // Makes the window the owner of the selection. The server drops a client's selections as it
  // handles the client's end, whatever it keeps: the owner turning to None tells a test so.
  void Own(xcb_window_t window, const QByteArray& selection);
  // A property as large as a hostile client makes it: the pattern repeated to `bytes` bytes, of
  // the given type, in 8-bit units, sent in pieces a request can carry.
  void Fill(xcb_window_t window, const QByteArray& property, const QByteArray& type,
            const QByteArray& pattern, std::size_t bytes);
  // The root's _NET_CLIENT_LIST replaced by `count` ids that name no window, as any client may
  // write it.
  void ForgeClientList(std::uint32_t count);

  // A round trip after everything sent so far; an error text for the first X error met, if any.
  QString Sync();

 private:
  // Keeps the error for the command's answer, unless one came before it.
  void Note(const xcb_generic_error_t& error);

  XClient x_;
  QString firstError_;
};
