#include "formstorage/FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "formstorage/ReachablePlacement.h"

namespace {

// How long the first show waits for the window manager to say what frame it will draw.
constexpr int kFrameExtentsTimeoutMs = 1000;

QRect Grow(const RECT& client, const FrameExtents& extents) {
  return QRect(QPoint(client.left - extents.left, client.top - extents.top),
               QPoint(client.right + extents.right - 1, client.bottom + extents.bottom - 1));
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
  if (x_ != nullptr) {
    x_->Watch(window);
    extents_ = x_->RequestFrameExtents(window, kFrameExtentsTimeoutMs, &extentsKnown_);
    if (notifier_ == nullptr) {
      notifier_ = new QSocketNotifier(x_->FileDescriptor(), QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, &FormPlacement::EventsArrived);
    }
  }
  ApplyMinimumSize();
  Place(designedOuter);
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
}

void FormPlacement::EventsArrived() {
  if (x_ == nullptr || handlingEvents_) {
    return;
  }
  handlingEvents_ = true;
  XPlacement::Changes changes = x_->ProcessEvents();
  while (changes.extents || changes.state || changes.mapped) {
    if (changes.mapped) {
      const XPlacement::Changes later = FollowFirstMap();
      changes.extents = changes.extents || later.extents;
      changes.state = changes.state || later.state;
    }
    if (changes.state) {
      FollowState();
    }
    changes = changes.extents ? FollowExtents() : XPlacement::Changes{};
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
  // the frame: a frame that fills the whole work area is a maximized one either way.
  const QRect outer = Grow(*client, *extents);
  if (outer.width() >= area.right - area.left && outer.height() >= area.bottom - area.top) {
    return later;
  }
  extentsBefore_ = extents_;
  extentsTakenSinceState_ = true;
  extents_ = *extents;
  extentsKnown_ = true;
  ApplyMinimumSize();
  if (sizePending_ && normalOuter_) {
    sizePending_ = false;
    if (!state.iconic) {
      Place(*normalOuter_);
    }
  }
  return later;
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
  const std::vector<QRect> monitors = Monitors();
  if (std::any_of(monitors.begin(), monitors.end(),
                  [&](const QRect& monitor) { return monitor.contains(*wanted); })) {
    return {};
  }
  const XPlacement::WindowState state = x_->ReadState(window);
  const std::optional<QRect> outer = CurrentNormalOuter();
  // A move the replies were read after is among the events that came in with them.
  const XPlacement::Changes later = x_->ProcessEvents();
  if (!state.shown || state.maximized || !outer || outer->topLeft() == wanted->topLeft() ||
      x_->ConfiguredSinceFirstMap(window)) {
    return later;
  }
  // The size stays the one the window has: a size below the minimum was never the window's.
  x_->MoveOuter(window, RECT{wanted->left(), wanted->top(), wanted->left() + outer->width(),
                             wanted->top() + outer->height()});
  return later;
}

void FormPlacement::FollowState() {
  const HWND window = Handle();
  if (window == 0) {
    return;
  }
  // A window manager that sets the frame before the state made the maximized frame look like
  // a normal one: the state, now known, takes it back.
  if (extentsTakenSinceState_ && x_->ReadState(window).maximized) {
    extents_ = extentsBefore_;
    ApplyMinimumSize();
  }
  extentsTakenSinceState_ = false;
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
    if (const auto outer = CurrentNormalOuter()) {
      normalOuter_ = outer;
    }
    EventsArrived();
  }
  return QObject::eventFilter(watched, event);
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
  form_->setWindowState(form_->windowState() &
                        ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void FormPlacement::ShowMaximized() {
  form_->setWindowState((form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                        Qt::WindowMaximized);
}

void FormPlacement::PostMinimize() {
  PostMessageA(static_cast<HWND>(form_->winId()), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EventsArrived();
}
