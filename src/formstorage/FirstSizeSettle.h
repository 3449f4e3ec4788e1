#pragma once
// The first size, settled once the frame is known. Placed before the window manager said what
// frame it draws, the window was sized as if it had none; once the extents arrive it is placed
// again. A window the server and the toolkit agree was sized by someone else in the meantime
// (its user, or a pager) keeps that size and place; while they disagree, the toolkit's own
// request is on its way and the placement follows it. The position read tells nothing either
// way: a manager that is still framing the window may hold it anywhere for a moment (kwin at the
// screen's corner), and one that keeps windows on the screen refuses the stored place again.

#include <QRect>
#include <optional>

#include "platform/FrameExtents.h"
#include "platform/WinApi.h"

class FirstSizeSettle {
 public:
  // The first show: pending unless the frame is known already.
  void Start(bool extentsKnown) { pending_ = !extentsKnown; }
  // The toolkit was asked for this client rectangle (screen pixels).
  void Placed(const QRect& toolkitClient) { placedClient_ = toolkitClient; }

  bool Pending() const { return pending_; }
  // Whether the server's client is still the size the program placed it with.
  bool AsPlaced(const RECT& client) const;
  // The frame has been taken: whether the first size is to be settled now. A minimized window
  // is left as it is, and nothing is settled any more.
  bool Due(bool iconic);
  // Settles it: the outer rectangle someone else gave the window, which it keeps, or nullopt
  // to place it again in its normal rectangle with the frame now known.
  std::optional<QRect> Settle(const std::optional<RECT>& client, const QRect& toolkitClient,
                              const FrameExtents& extents);

 private:
  bool pending_ = false;
  // The client rectangle (screen coordinates and pixels) last asked of the toolkit.
  QRect placedClient_;
};
