#include "formstorage/FormPlacement.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/DevicePixels.h"
#include "platform/WindowBackend.h"

FormPlacement::FormPlacement(QWidget* form)
    : QObject(form), form_(form), own_(WindowBackend::Current().Own()), core_(own_, *this) {
  form_->installEventFilter(this);
}

FormPlacement::~FormPlacement() = default;

HWND FormPlacement::Handle() const {
  return form_->testAttribute(Qt::WA_WState_Created) ? HandleOf(form_->winId()) : 0;
}

QRect FormPlacement::Client() const {
  const qreal ratio = form_->devicePixelRatioF();
  const QRect logical = form_->geometry();
  return QRect(DevicePixels::FromLogical(logical.x(), ratio),
               DevicePixels::FromLogical(logical.y(), ratio),
               DevicePixels::FromLogical(logical.width(), ratio),
               DevicePixels::FromLogical(logical.height(), ratio));
}

QPoint FormPlacement::FramePosition() const {
  const qreal ratio = form_->devicePixelRatioF();
  return QPoint(DevicePixels::FromLogical(form_->x(), ratio),
                DevicePixels::FromLogical(form_->y(), ratio));
}

void FormPlacement::PlaceClient(const QRect& client) {
  // Outer rectangles are in the screen's pixels, the toolkit's geometry in its logical pixels.
  const qreal ratio = form_->devicePixelRatioF();
  form_->setGeometry(DevicePixels::ToLogical(client.x(), ratio),
                     DevicePixels::ToLogical(client.y(), ratio),
                     std::max(1, DevicePixels::ToLogical(client.width(), ratio)),
                     std::max(1, DevicePixels::ToLogical(client.height(), ratio)));
}

void FormPlacement::SetMinimumClient(const QSize& logical) {
  form_->setMinimumSize(logical);
}

double FormPlacement::Ratio() const {
  return form_->devicePixelRatioF();
}

void FormPlacement::PrepareFirstShow(const QRect& designedOuter) {
  const auto window = HandleOf(form_->winId());
  // At a fractional scale the toolkit gives its windows a resize increment of a pixel and, for a
  // window without a base size of its own, a base size of -1 x -1; fluxbox reads that as 65535
  // and makes the window 65535 pixels wide and high. A base size of 0 is what every manager
  // assumes without one.
  if (QWindow* handle = form_->windowHandle()) {
    handle->setBaseSize(QSize(0, 0));
    // The toolkit's window hears of its ratio, of its exposure and of every input to the form.
    if (watchedWindow_ == nullptr) {
      watchedWindow_ = handle;
      handle->installEventFilter(this);
    }
  }
  ratio_ = Ratio();
  core_.FirstShow(window, designedOuter);
  if (notifier_ == nullptr && own_.EventDescriptor() >= 0) {
    notifier_ = new QSocketNotifier(own_.EventDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { core_.EventsArrived(); });
    // Events read in with the replies of any request of the connection wait in its queue, and
    // the socket no longer says so: they are looked at before the event loop waits.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
      connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
              [this] { core_.EventsArrived(false); });
    }
  }
}

void FormPlacement::PlaceDesigned(const QRect& designedOuter) {
  core_.PlaceDesigned(designedOuter);
}

void FormPlacement::PlaceAgain(const WINDOWPLACEMENT* placement, const QRect& designedOuter) {
  const QSize before = form_->size();
  if (placement != nullptr) {
    SetWindowPlacement(placement);
  } else {
    PlaceDesigned(designedOuter);
  }
  // A compositor that tells the window its scale as it maps it may answer the first buffer with
  // a configure of that buffer's size after this one was asked (sway 1.12): the size placed is
  // asked once more then.
  if (form_->size() != before) heldAgainst_ = std::make_pair(form_->size(), before);
}

bool FormPlacement::Normal() const {
  return !(form_->windowState() &
           (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void FormPlacement::CheckRatio() {
  const double ratio = Ratio();
  if (ratio == ratio_) return;
  ratio_ = ratio;
  // Before the window is exposed its first buffer is still to come, and comes at the size placed
  // now (KWin tells the scale with its first configure). Once exposed, the compositor may have
  // sized it in the same batch of events (sway tells the scale as it maps the window, with a
  // configure of the size it mapped it at): placed after those, the place is not undone by them.
  const auto* window = qobject_cast<const QWindow*>(watchedWindow_.data());
  if (window == nullptr || !window->isExposed()) {
    emit RatioChanged();
    return;
  }
  QMetaObject::invokeMethod(this, &FormPlacement::RatioChanged, Qt::QueuedConnection);
}

bool FormPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watchedWindow_ != nullptr && watched == watchedWindow_) {
    // Qt 6.6 and later tell of a new ratio; before, a window's ratio was its screen's, which
    // changes with the screen, and every such change exposes the window anew.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
        userActed_ = true;
        break;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
      case QEvent::DevicePixelRatioChange:
#endif
      case QEvent::ScreenChangeInternal:
      case QEvent::Expose:
        CheckRatio();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
  if (watched == form_ && event->type() == QEvent::Resize && heldAgainst_ && form_->isVisible()) {
    const auto [placed, before] = *heldAgainst_;
    if (form_->size() != placed) heldAgainst_.reset();
    if (form_->size() == before && !userActed_) form_->resize(placed);
  }
  if (watched == form_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
      form_->isVisible()) {
    core_.MovedOrResized();
  }
  return QObject::eventFilter(watched, event);
}

BOOL FormPlacement::GetWindowPlacement(WINDOWPLACEMENT* placement) {
  if (placement == nullptr) {
    return FALSE;
  }
  // The desktop's own record, where it keeps one, is the placement; elsewhere it is reckoned.
  if (const HWND window = Handle(); window == 0 || !own_.ReadPlacement(window, *placement)) {
    core_.Read(*placement);
  }
  return TRUE;
}

BOOL FormPlacement::SetWindowPlacement(const WINDOWPLACEMENT* placement) {
  if (placement == nullptr) {
    return FALSE;
  }
  QRect area;
  const std::optional<QRect> outer = core_.Fit(placement->rcNormalPosition, area);
  if (!outer) {
    return FALSE;
  }
  WINDOWPLACEMENT fitted = *placement;
  fitted.rcNormalPosition =
      RECT{outer->left() - area.left(), outer->top() - area.top(), outer->right() + 1 - area.left(),
           outer->bottom() + 1 - area.top()};
  if (const HWND window = Handle(); window != 0 && own_.WritePlacement(window, fitted)) {
    // The toolkit keeps a geometry of its own, which it would give the window again as it
    // shows it: it is told where the desktop put the window.
    if (const std::optional<RECT> client = own_.ClientRect(window)) {
      PlaceClient(QRect(client->left, client->top, client->right - client->left,
                        client->bottom - client->top));
    }
    ApplyShowCommand(placement->showCmd);
    return TRUE;
  }
  constexpr Qt::WindowStates kNotNormal =
      Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
  const Qt::WindowStates states = form_->windowState();
  if (states & kNotNormal) {
    // The normal rectangle of a maximized or iconified form is where it returns to.
    form_->setWindowState(states & ~kNotNormal);
    core_.Place(*outer);
    form_->setWindowState(states);
  } else {
    core_.Place(*outer);
  }
  core_.KeepRestoredPosition(placement->rcNormalPosition, area);
  ApplyShowCommand(placement->showCmd);
  return TRUE;
}

void FormPlacement::ApplyShowCommand(UINT showCmd) {
  switch (showCmd) {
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
}

void FormPlacement::ShowNormal() {
  core_.ShowingNormal();
  form_->setWindowState(form_->windowState() &
                        ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void FormPlacement::ShowMaximized() {
  core_.ShowingMaximized();
  form_->setWindowState((form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                        Qt::WindowMaximized);
}

void FormPlacement::PostMinimize() {
  PostMessageA(HandleOf(form_->winId()), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  core_.EventsArrived();
}
