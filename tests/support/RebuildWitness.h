#pragma once
// Tells from outside the program, over a connection of its own to the program's display, where
// one rebuild of the program's window list stands.
//
// Begun: the witness makes a hidden window of its own and selects no events on it. A listing
// selects StructureNotify on every window it lists (see DestroyWatch), and the server shows every
// client's selections in a window's all_event_masks: once the bit is there, the program has found
// the windows and is fetching what it shows of them. This holds for the program's first listing
// only; later ones keep the selections.
//
// Over: the toolkit answers _NET_WM_PING from its event loop, and a rebuild runs to its end without
// returning there, unless it stops to show a box. A ping sent once the listing has begun is
// answered after the rebuild, never during it; its answer says that the program has got back to its
// event loop.

#include <xcb/xcb.h>

#include <QString>
#include <memory>

class XClient;

class RebuildWitness {
 public:
  explicit RebuildWitness(const QString& display);
  ~RebuildWitness();
  RebuildWitness(const RebuildWitness&) = delete;
  RebuildWitness& operator=(const RebuildWitness&) = delete;

  // Whether the witness's window was made and answers are heard.
  bool Ready() const { return ready_; }
  bool Begun();
  // Sends _NET_WM_PING to the program's main window.
  bool Ping(xcb_window_t program);
  // Whether the answer to the ping has come; a round trip first, so that an answer the server has
  // handled is never missed.
  bool Answered();
  // Grabs the server: from then on it serves this connection only, so what Answered() says
  // stays so as long as the server lives. False when the grab failed.
  bool Freeze();

 private:
  std::unique_ptr<XClient> x_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_window_t pinged_ = XCB_WINDOW_NONE;
  xcb_atom_t ping_ = XCB_ATOM_NONE;
  bool ready_ = false;
  bool answered_ = false;
};
