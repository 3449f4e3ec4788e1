#include "formstorage/FormPlacement.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "formstorage/ReachablePlacement.h"

namespace {

// How long the first show waits for the window manager to say what frame it will draw.
constexpr int kFrameExtentsTimeoutMs = 1000;

// Whether a rectangle the server holds is one the toolkit set, give or take the pixel the
// rounding between logical and screen pixels may cost.
bool Near(const RECT& server, const QRect& toolkit) {
  const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
  return near(server.left, toolkit.x()) && near(server.top, toolkit.y()) &&
         near(server.right - server.left, toolkit.width()) &&
         near(server.bottom - server.top, toolkit.height());
}

QRect Grow(const RECT& client, const FrameExtents& extents) {
  return QRect(QPoint(client.left - extents.left, client.top - extents.top),
               QPoint(client.right + extents.right - 1, client.bottom + extents.bottom - 1));
}

// Sizes equal to a pixel, for a size the toolkit rounded from its logical pixels.
bool SameSize(const RECT& client, const QRect& size) {
  return std::abs(client.right - client.left - size.width()) <= 1 &&
         std::abs(client.bottom - client.top - size.height()) <= 1;
}

}  // namespace

FormPlacement::FormPlacement(QWidget* form)
    : QObject(form), form_(form), x_(XPlacement::Instance()) {
  form_->installEventFilter(this);
}

FormPlacement::~FormPlacement() = default;

HWND FormPlacement::Handle() const {
  return form_->testAttribute(Qt::WA_WState_Created) ? static_cast<HWND>(form_->winId()) : 0;
}

void FormPlacement::PrepareFirstShow(const QRect& designedOuter) {
  const auto window = static_cast<HWND>(form_->winId());
  // At a fractional scale the toolkit gives its windows a resize increment of a pixel and, for a
  // window without a base size of its own, a base size of -1 x -1; fluxbox reads that as 65535
  // and makes the window 65535 pixels wide and high. A base size of 0 is what every manager
  // assumes without one.
  if (QWindow* handle = form_->windowHandle()) {
    handle->setBaseSize(QSize(0, 0));
  }
  if (x_ != nullptr) {
    x_->Watch(window);
    extents_ = x_->RequestFrameExtents(window, kFrameExtentsTimeoutMs, &extentsKnown_);
    if (notifier_ == nullptr) {
      notifier_ = new QSocketNotifier(x_->FileDescriptor(), QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, [this] { EventsArrived(); });
      // Events read in with the replies of any request of the connection wait in its queue, and
      // the socket no longer says so: they are looked at before the event loop waits.
      if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { EventsArrived(false); });
      }
    }
  }
  ApplyMinimumSize();
  // Read now for the first map, which would otherwise wait for them: with a thousand windows
  // under the new one, the server answered 90-330 ms late just after its map, and the window's
  // first paint waited behind that answer.
  monitorsAtFirstShow_ = Monitors();
  const RECT area = WorkArea();
  Place(ReachablePlacement::Within(
      designedOuter, QRect(area.left, area.top, area.right - area.left, area.bottom - area.top)));
  sizePending_ = !extentsKnown_;
  EventsArrived();
}

void FormPlacement::SetMinTrackSize(const QSize& outer) {
  minTrack_ = outer;
  ApplyMinimumSize();
}

void FormPlacement::ApplyMinimumSize() {
  // The limits are outer sizes; the toolkit's minimum is the client's, whatever frame is drawn.
  const int width =
      minTrack_.width() > 0 ? std::max(0, minTrack_.width() - extents_.left - extents_.right) : 0;
  const int height =
      minTrack_.height() > 0 ? std::max(0, minTrack_.height() - extents_.top - extents_.bottom) : 0;
  const qreal ratio = form_->devicePixelRatioF();
  form_->setMinimumSize(static_cast<int>(std::ceil(width / ratio)),
                        static_cast<int>(std::ceil(height / ratio)));
}

void FormPlacement::Place(const QRect& outer) {
  normalOuter_ = outer;
  // What was asked for is the normal rectangle now, and may be the only one known when the window
  // is maximized before any of its moves could be read back (a busy fluxbox). One that spans the
  // work area was asked for as it is: nothing earlier takes its place.
  plainNormalOuter_ = SpansWorkArea(outer) ? std::nullopt : std::optional<QRect>(outer);
  if (!mappedOnce_) {
    placeOnceMapped_ = outer;
  }
  // The toolkit places a form by its client area (its windows declare static gravity), so the
  // client goes inside the frame the window manager draws. Outer rectangles are in the screen's
  // pixels, the toolkit's geometry in its logical pixels.
  const qreal ratio = form_->devicePixelRatioF();
  const QRect client(outer.left() + extents_.left, outer.top() + extents_.top,
                     std::max(1, outer.width() - extents_.left - extents_.right),
                     std::max(1, outer.height() - extents_.top - extents_.bottom));
  form_->setGeometry(qRound(client.x() / ratio), qRound(client.y() / ratio),
                     std::max(1, qRound(client.width() / ratio)),
                     std::max(1, qRound(client.height() / ratio)));
  placedClient_ = ToolkitClient();
}

void FormPlacement::EventsArrived(bool readSocket) {
  if (x_ == nullptr || handlingEvents_) {
    return;
  }
  handlingEvents_ = true;
  XPlacement::Changes changes = x_->ProcessEvents(readSocket);
  while (changes.extents || changes.state || changes.mapped) {
    if (changes.mapped) {
      const XPlacement::Changes later = FollowFirstMap();
      changes.extents = changes.extents || later.extents;
      changes.state = changes.state || later.state;
    }
    if (changes.state) {
      FollowState();
    }
    // A window maximized before its frame was known is sized once it is normal again, though
    // its frame may not change then.
    changes = changes.extents || (changes.state && sizePending_) ? FollowExtents()
                                                                 : XPlacement::Changes{};
  }
  handlingEvents_ = false;
}

// The frame of a maximized window is often thinner (no borders), yet the minimum size and the
// normal rectangle belong to the normal window and its frame. Window managers announce a
// maximize through two properties, the state and the frame extents, in either order; the
// extents are taken only when they were read while the window was normal and stayed so.
XPlacement::Changes FormPlacement::FollowExtents() {
  const HWND window = Handle();
  if (window == 0) {
    return {};
  }
  const XPlacement::WindowState state = x_->ReadState(window);
  const auto extents = x_->ReadFrameExtents(window);
  const auto client = x_->ClientRect(window);
  const RECT area = WorkArea();
  // A state change that came in with the replies happened before they were read: the extents
  // read may belong to either state, and the events that follow decide.
  const XPlacement::Changes later = x_->ProcessEvents();
  if (later.state || state.maximized || !extents || !client || *extents == extents_) {
    return later;
  }
  // Some window managers change the frame before the state, others take the state back before
  // the frame: a frame that fills the whole work area is a maximized one either way. Not so a
  // window still as the program sized it before its frame was known, whose stored rectangle
  // filled the work area (fluxbox frames a window only once it is mapped).
  const QRect outer = Grow(*client, *extents);
  const bool asPlacedFrameless = sizePending_ && SameSize(*client, placedClient_);
  if (!asPlacedFrameless && outer.width() >= area.right - area.left &&
      outer.height() >= area.bottom - area.top) {
    return later;
  }
  // The first extents known are the normal window's (a maximized one's are not taken above):
  // only a change from known ones may be a maximize whose state comes next.
  extentsBefore_ = extents_;
  extentsTakenSinceState_ = extentsKnown_;
  extents_ = *extents;
  extentsKnown_ = true;
  ApplyMinimumSize();
  if (sizePending_ && normalOuter_) {
    if (state.iconic) {
      sizePending_ = false;
    } else {
      FinishFirstSize();
    }
  }
  return later;
}

// The form was placed as if it had no frame; it is placed again now that the frame is known.
// A window the server and the toolkit agree was sized by someone else in the meantime (its user,
// or a pager) keeps that size and place; while they disagree, the toolkit's own request is on its
// way and the placement follows it. The position read tells nothing either way: a manager that
// is still framing the window may hold it anywhere for a moment (kwin at the screen's corner),
// and one that keeps windows on the screen refuses the stored place again anyway.
void FormPlacement::FinishFirstSize() {
  sizePending_ = false;
  const HWND window = Handle();
  const std::optional<RECT> client = window != 0 ? x_->ClientRect(window) : std::nullopt;
  if (client && SameSize(*client, ToolkitClient()) && !SameSize(*client, placedClient_)) {
    normalOuter_ = Grow(*client, extents_);
    return;
  }
  Place(*normalOuter_);
}

// Some window managers move a new window that is not wholly on one monitor to where they think it
// belongs (wholly on the screen, on the monitor they know of) whatever position it asked for;
// once they have placed it, they do move it where the program asks. The restored position is
// asked for once more then, so that a window comes back exactly where it was left; unless the
// window was moved after it was mapped, where the user has already put it elsewhere. A window
// wholly on a monitor is left alone: no manager moves one, and a move of the user's that crossed
// the reading would otherwise be undone.
XPlacement::Changes FormPlacement::FollowFirstMap() {
  const HWND window = Handle();
  const std::optional<QRect> wanted = std::exchange(placeOnceMapped_, std::nullopt);
  mappedOnce_ = true;
  if (window == 0 || !wanted) {
    return {};
  }
  const std::optional<std::vector<QRect>> atShow =
      std::exchange(monitorsAtFirstShow_, std::nullopt);
  const std::vector<QRect> monitors = atShow ? *atShow : Monitors();
  if (std::any_of(monitors.begin(), monitors.end(),
                  [&](const QRect& monitor) { return monitor.contains(*wanted); })) {
    return {};
  }
  const XPlacement::WindowState state = x_->ReadState(window);
  const std::optional<QRect> outer = CurrentNormalOuter();
  const std::optional<RECT> client = x_->ClientRect(window);
  // A move the replies were read after is among the events that came in with them.
  const XPlacement::Changes later = x_->ProcessEvents();
  // A client still at the root's origin has not been placed yet (kwin holds a window it frames
  // there for a moment): the place it is given next is the manager's own. The client's own
  // position tells, not the outer one: the frame extents may have arrived with the map and not
  // been taken yet.
  const bool unplaced = client && client->left == 0 && client->top == 0;
  if (!state.shown || state.maximized || !outer || unplaced ||
      outer->topLeft() == wanted->topLeft() || x_->ConfiguredSinceFirstMap(window)) {
    return later;
  }
  // The size stays the one the window has: a size below the minimum was never the window's.
  x_->MoveOuter(window, RECT{wanted->left(), wanted->top(), wanted->left() + outer->width(),
                             wanted->top() + outer->height()});
  return later;
}

// fluxbox gives a window its maximized geometry (the height first, then the width) before it sets
// the maximized state: a rectangle read in between passed for the normal one. Once the state says
// maximized, a normal rectangle that spans the work area's width or height gives way to the last
// one that spanned neither.
void FormPlacement::TakeBackMaximizedNormal(bool maximized) {
  if (!maximized || !normalOuter_ || !plainNormalOuter_) {
    return;
  }
  if (SpansWorkArea(*normalOuter_)) {
    normalOuter_ = plainNormalOuter_;
  }
}

void FormPlacement::FollowState() {
  const HWND window = Handle();
  if (window == 0) {
    return;
  }
  const XPlacement::WindowState state = x_->ReadState(window);
  TakeBackMaximizedNormal(state.maximized);
  // A window manager that sets the frame before the state made the maximized frame look like
  // a normal one: the state, now known, takes it back.
  if (extentsTakenSinceState_ && state.maximized) {
    extents_ = extentsBefore_;
    ApplyMinimumSize();
  }
  extentsTakenSinceState_ = false;
  // A window shown maximized from the start has never been on the screen in its normal
  // rectangle, and some managers (icewm) restore it to the maximized one: made normal for the
  // first time and still filling the work area, it is given its normal rectangle: the one kept
  // when it was shown, as the toolkit may report the maximized size as a normal one before the
  // new state is read here.
  if (unmaximizeTo_ && state.shown && !state.maximized) {
    const QRect normal = *unmaximizeTo_;
    unmaximizeTo_.reset();
    const std::optional<RECT> client = x_->ClientRect(window);
    const RECT area = WorkArea();
    if (client) {
      const QRect outer = Grow(*client, extents_);
      if (outer.width() >= area.right - area.left && outer.height() >= area.bottom - area.top) {
        Place(normal);
        // The toolkit may hold the normal rectangle as the window's geometry still (it never
        // learnt of the maximized one) and then sends nothing: the placement's own connection
        // asks for it too.
        x_->MoveOuter(window, RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                   normal.top() + normal.height()});
      }
    }
  }
}

std::optional<QRect> FormPlacement::CurrentNormalOuter() {
  const HWND window = Handle();
  if (x_ == nullptr) {
    return ToolkitNormalOuter();
  }
  if (window == 0) {
    return std::nullopt;
  }
  const XPlacement::WindowState state = x_->ReadState(window);
  if (!state.exists || !state.shown || state.maximized) {
    return std::nullopt;
  }
  const auto client = x_->ClientRect(window);
  if (!client) {
    return std::nullopt;
  }
  const FrameExtents extents = x_->ReadFrameExtents(window).value_or(extents_);
  return Grow(*client, extents);
}

// Without an X placement connection (a Wayland session) the toolkit's state is all there is,
// and a client cannot learn where its window is: the size is followed, the position stays the
// one last placed (as read from the settings), never one made up here.
std::optional<QRect> FormPlacement::ToolkitNormalOuter() const {
  const Qt::WindowStates states = form_->windowState();
  if (!form_->isVisible() ||
      (states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
    return std::nullopt;
  }
  const qreal ratio = form_->devicePixelRatioF();
  const QPoint topLeft = normalOuter_
                             ? normalOuter_->topLeft()
                             : QPoint(qRound(form_->x() * ratio), qRound(form_->y() * ratio));
  return QRect(topLeft, QSize(qRound(form_->width() * ratio), qRound(form_->height() * ratio)));
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
      form_->isVisible()) {
    // Until the frame is known, the window is where it was placed as if it had none; where it
    // goes is settled once the extents arrive.
    if (const auto outer = sizePending_ || !ServerAgrees() ? std::nullopt : CurrentNormalOuter()) {
      normalOuter_ = outer;
      if (!SpansWorkArea(*outer)) {
        plainNormalOuter_ = outer;
      }
      KeepMinimumSize(*outer);
    }
    EventsArrived();
  }
  return QObject::eventFilter(watched, event);
}

// Most window managers hold a window to its minimum size whoever asks; some let a pager's request
// size it below (icewm). The window asks for its minimum then, once for each size it was given:
// a manager that insists is not fought.
void FormPlacement::KeepMinimumSize(const QRect& outer) {
  const QSize wanted = outer.size().expandedTo(minTrack_);
  if (wanted == outer.size()) {
    refusedSize_.reset();
    return;
  }
  if (refusedSize_ == outer.size()) {
    return;
  }
  refusedSize_ = outer.size();
  const HWND window = Handle();
  if (x_ == nullptr || window == 0) {
    Place(QRect(outer.topLeft(), wanted));
    return;
  }
  // The size alone: a move asked for since the size was read (a pager's, right after its
  // resize) stands.
  x_->ResizeClient(window, wanted.width() - extents_.left - extents_.right,
                   wanted.height() - extents_.top - extents_.bottom);
}

// While a move or size the toolkit asked for is on its way through the window manager, the
// toolkit's geometry is already the new one and the server's still an older one; an event
// handled then (often one the toolkit reports late, from before its request) reads the older.
bool FormPlacement::ServerAgrees() const {
  const HWND window = Handle();
  if (x_ == nullptr || window == 0) {
    return true;
  }
  const std::optional<RECT> client = x_->ClientRect(window);
  return client && Near(*client, ToolkitClient());
}

QRect FormPlacement::ToolkitClient() const {
  const qreal ratio = form_->devicePixelRatioF();
  const QRect logical = form_->geometry();
  return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
               qRound(logical.width() * ratio), qRound(logical.height() * ratio));
}

bool FormPlacement::SpansWorkArea(const QRect& outer) const {
  const RECT area = WorkArea();
  // fluxbox's maximized frame falls short of the work area by its side borders' width, in both
  // directions (a full run saved NormPos=0,0,698,746 on a 1024 x 748 work area).
  const int border = std::max(0, extents_.left + extents_.right);
  return outer.width() >= area.right - area.left - border ||
         outer.height() >= area.bottom - area.top - border;
}

RECT FormPlacement::WorkArea() const {
  return x_ != nullptr
             ? x_->WorkArea()
             : RECT{0, 0, form_->screen()->size().width(), form_->screen()->size().height()};
}

std::vector<QRect> FormPlacement::Monitors() const {
  std::vector<QRect> monitors;
  if (x_ != nullptr) {
    for (const RECT& m : x_->MonitorRects()) {
      monitors.emplace_back(m.left, m.top, m.right - m.left, m.bottom - m.top);
    }
  }
  return monitors;
}

BOOL FormPlacement::GetWindowPlacement(WINDOWPLACEMENT* placement) {
  if (placement == nullptr) {
    return FALSE;
  }
  const HWND window = Handle();
  XPlacement::WindowState state;
  if (x_ != nullptr && window != 0) {
    state = x_->ReadState(window);
  } else if (x_ == nullptr) {
    state.iconic = (form_->windowState() & Qt::WindowMinimized) != 0;
    state.maximized = (form_->windowState() & Qt::WindowMaximized) != 0;
  }
  const bool iconic = state.iconic;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->showCmd =
      iconic ? SW_SHOWMINIMIZED : (state.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  placement->flags = iconic && state.maximized ? WPF_RESTORETOMAXIMIZED : 0;
  // Minimized and maximized positions have no meaning on X11.
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  TakeBackMaximizedNormal(state.maximized);
  if (const auto outer = CurrentNormalOuter()) {
    normalOuter_ = outer;
  }
  const qreal ratio = form_->devicePixelRatioF();
  QRect normal = normalOuter_.value_or(
      QRect(QPoint(qRound(form_->x() * ratio), qRound(form_->y() * ratio)),
            QSize(qRound(form_->width() * ratio) + extents_.left + extents_.right,
                  qRound(form_->height() * ratio) + extents_.top + extents_.bottom)));
  const RECT area = WorkArea();
  normal.translate(-area.left, -area.top);
  placement->rcNormalPosition = RECT{normal.left(), normal.top(), normal.left() + normal.width(),
                                     normal.top() + normal.height()};
  EventsArrived();
  return TRUE;
}

BOOL FormPlacement::SetWindowPlacement(const WINDOWPLACEMENT* placement) {
  if (placement == nullptr) {
    return FALSE;
  }
  const RECT area = WorkArea();
  const std::optional<QRect> outer = ReachablePlacement::Fit(
      placement->rcNormalPosition,
      QRect(area.left, area.top, area.right - area.left, area.bottom - area.top), Monitors(),
      extents_.top);
  if (!outer) {
    return FALSE;
  }
  const Qt::WindowStates states = form_->windowState();
  if (states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    // The normal rectangle of a maximized or iconified form is where it returns to.
    form_->setWindowState(states &
                          ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    Place(*outer);
    form_->setWindowState(states);
  } else {
    Place(*outer);
  }
  if (x_ == nullptr) {
    // Nothing here can place the window: the position read is kept as it was for the next save.
    normalOuter_->moveTopLeft(QPoint(placement->rcNormalPosition.left + area.left,
                                     placement->rcNormalPosition.top + area.top));
  }
  switch (placement->showCmd) {
    case SW_HIDE:
      break;
    case SW_SHOWMINIMIZED:
      ShowNormal();
      PostMinimize();
      break;
    case SW_SHOWMAXIMIZED:
      ShowMaximized();
      break;
    default:
      ShowNormal();
      break;
  }
  return TRUE;
}

void FormPlacement::ShowNormal() {
  if (!mappedOnce_) {
    unmaximizeTo_.reset();
  }
  form_->setWindowState(form_->windowState() &
                        ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void FormPlacement::ShowMaximized() {
  if (!mappedOnce_) {
    unmaximizeTo_ = normalOuter_;
  }
  form_->setWindowState((form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                        Qt::WindowMaximized);
}

void FormPlacement::PostMinimize() {
  PostMessageA(static_cast<HWND>(form_->winId()), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EventsArrived();
}
