#include "formstorage/PlacementCore.h"

#include <algorithm>

#include "formstorage/PlacementGeometry.h"
#include "formstorage/ReachablePlacement.h"

using Geometry = PlacementGeometry;

PlacementCore::PlacementCore(OwnWindow& own, PlacementToolkit& toolkit)
    : own_(own), toolkit_(toolkit) {}

void PlacementCore::FirstShow(HWND window, const QRect& designedOuter) {
  own_.Watch(window);
  bool known = false;
  const FrameExtents extents = own_.RequestFrameExtents(window, kFrameExtentsTimeoutMs, &known);
  frame_.Start(extents, known);
  ApplyMinimum();
  firstMap_.FirstShow(Monitors());
  PlaceDesigned(designedOuter);
  settle_.Start(frame_.Known());
  EventsArrived();
}

void PlacementCore::PlaceDesigned(const QRect& designedOuter) {
  Place(ReachablePlacement::Within(designedOuter, WorkArea()));
}

void PlacementCore::SetMinimum(const QSize& outer) {
  minimum_.Set(outer);
  ApplyMinimum();
}

void PlacementCore::ApplyMinimum() {
  toolkit_.SetMinimumClient(
      minimum_.ClientMinimum(frame_.Extents(), toolkit_.Ratio(), own_.LogicalLimits()));
}

void PlacementCore::Place(const QRect& outer) {
  normal_.Placed(outer, Spans(outer));
  // The client goes inside the frame the window manager draws.
  const FrameExtents& e = frame_.Extents();
  const QRect client(outer.left() + e.left, outer.top() + e.top,
                     std::max(1, outer.width() - e.left - e.right),
                     std::max(1, outer.height() - e.top - e.bottom));
  // The outer top-left the toolkit's request gives.
  const QPoint asPlaced =
      Geometry::AsPlaced(client.topLeft(), toolkit_.Ratio()) - QPoint(e.left, e.top);
  const HWND window = toolkit_.Handle();
  if (asPlaced != outer.topLeft() && firstMap_.MappedOnce() && window != 0 &&
      own_.TellsPosition()) {
    // The toolkit would put it a pixel off; the desktop puts a managed window exactly, and the
    // toolkit hears where it went. Both asked at once, the toolkit's request could come last.
    settle_.Placed(client);
    own_.MoveOuter(window, Geometry::ToRect(outer));
    return;
  }
  firstMap_.Placed(outer, asPlaced);
  toolkit_.PlaceClient(client);
  settle_.Placed(toolkit_.Client());
}

void PlacementCore::EventsArrived(bool readSocket) {
  if (handlingEvents_) return;
  if (!readSocket) normal_.Waited();
  const OwnWindow::Changes changes = own_.ProcessEvents(readSocket);
  if (changes.extents) normal_.FrameWritten();
  Follow(changes);
}

void PlacementCore::Follow(OwnWindow::Changes changes) {
  handlingEvents_ = true;
  while (changes.extents || changes.state || changes.mapped ||
         (changes.configured && firstMap_.Holding())) {
    bool configured = false;
    if (changes.mapped || ((changes.configured || changes.extents) && firstMap_.Holding())) {
      const OwnWindow::Changes later = FollowFirstMap(changes.mapped);
      if (later.extents) normal_.FrameWritten();
      changes.extents = changes.extents || later.extents;
      changes.state = changes.state || later.state;
      configured = later.configured;
    }
    if (changes.state) FollowState();
    // A window maximized before its frame was known is sized once it is normal again, though
    // its frame may not change then.
    changes = changes.extents || (changes.state && settle_.Pending()) ? FollowExtents()
                                                                      : OwnWindow::Changes{};
    changes.configured = changes.configured || configured;
    if (changes.extents) normal_.FrameWritten();
  }
  handlingEvents_ = false;
}

OwnWindow::Changes PlacementCore::FollowExtents() {
  const HWND window = toolkit_.Handle();
  if (window == 0) return {};
  FrameFollower::Reading reading;
  reading.state = own_.ReadState(window);
  reading.extents = own_.ReadFrameExtents(window);
  reading.client = own_.ClientRect(window);
  reading.workArea = WorkArea();
  // A state change that came in with the replies happened before they were read: the extents
  // read may belong to either state, and the events that follow decide.
  const OwnWindow::Changes later = own_.ProcessEvents();
  reading.stateChangedMeanwhile = later.state;
  reading.asPlacedFrameless = reading.client && settle_.AsPlaced(*reading.client);
  if (!frame_.Take(reading)) return later;
  ApplyMinimum();
  if (normal_.Get() && settle_.Due(reading.state.iconic)) FinishFirstSize();
  return later;
}

void PlacementCore::FinishFirstSize() {
  const HWND window = toolkit_.Handle();
  const std::optional<RECT> client = window != 0 ? own_.ClientRect(window) : std::nullopt;
  if (const std::optional<QRect> kept = settle_.Settle(client, toolkit_.Client(), Extents())) {
    normal_.Set(*kept);
    return;
  }
  Place(*normal_.Get());
}

OwnWindow::Changes PlacementCore::FollowFirstMap(bool firstMap) {
  const HWND window = toolkit_.Handle();
  if (firstMap && !firstMap_.Mapped([this] { return Monitors(); })) return {};
  if (window == 0 || !firstMap_.Holding()) return {};
  FirstMapReplace::Reading reading;
  reading.state = own_.ReadState(window);
  // The outer rectangle from the very client read: kwin moves the window between two reads.
  reading.client = own_.ClientRect(window);
  if (reading.client && reading.state.exists && reading.state.shown && !reading.state.maximized) {
    const std::optional<FrameExtents> extents = own_.ReadFrameExtents(window);
    // A manager that told no frame at the first show may write none at all.
    reading.framed = extents.has_value() || !frame_.Known();
    reading.outer = Geometry::Grow(*reading.client, extents.value_or(Extents()));
    if (!own_.TellsPosition() && normal_.Get())
      reading.outer->moveTopLeft(normal_.Get()->topLeft());
  }
  // A move the replies were read after is among the events that came in with them.
  const OwnWindow::Changes later = own_.ProcessEvents();
  reading.configuredSinceMap = own_.ConfiguredSinceFirstMap(window);
  if (const std::optional<QRect> again = firstMap_.Again(reading)) {
    own_.MoveOuter(window, Geometry::ToRect(*again));
  }
  return later;
}

void PlacementCore::FollowState() {
  const HWND window = toolkit_.Handle();
  if (window == 0) return;
  const OwnWindow::State state = own_.ReadState(window);
  normal_.TakeBackMaximized(state.maximized, true,
                            [this](const QRect& outer) { return Spans(outer); });
  if (frame_.StateChanged(state.maximized)) ApplyMinimum();
  if (const std::optional<QRect> normal = unmaximize_.MadeNormal(state)) {
    const std::optional<RECT> client = own_.ClientRect(window);
    const QRect area = WorkArea();
    if (client && Geometry::FillsWorkArea(Geometry::Grow(*client, Extents()), area)) {
      Place(*normal);
      // The toolkit may hold the normal rectangle as the window's geometry still (it never
      // learnt of the maximized one) and then sends nothing: the desktop is asked directly too.
      own_.MoveOuter(window, Geometry::ToRect(*normal));
    }
  }
}

std::optional<QRect> PlacementCore::CurrentNormalOuter() {
  const HWND window = toolkit_.Handle();
  if (window == 0) return std::nullopt;
  return CurrentNormalOuter(own_.ReadState(window));
}

std::optional<QRect> PlacementCore::CurrentNormalOuter(const OwnWindow::State& state) {
  const HWND window = toolkit_.Handle();
  if (window == 0 || !state.exists || !state.shown || state.maximized) return std::nullopt;
  const std::optional<RECT> client = own_.ClientRect(window);
  if (!client) return std::nullopt;
  QRect outer = Geometry::Grow(*client, own_.ReadFrameExtents(window).value_or(Extents()));
  // A client that cannot learn where its window is keeps the position last placed (as read
  // from the settings), never one made up here.
  if (!own_.TellsPosition() && normal_.Get()) outer.moveTopLeft(normal_.Get()->topLeft());
  return outer;
}

void PlacementCore::MovedOrResized() {
  // Until the frame is known, the window is where it was placed as if it had none; where it
  // goes is settled once the extents arrive.
  OwnWindow::Changes arrived;
  if (!settle_.Pending() && ServerAgrees()) {
    if (const std::optional<QRect> outer = CurrentNormalOuter()) {
      // A frame written before the window was read came in with the replies: the move read is
      // one of the manager's steps, which the events handled after it would not tell.
      if (!handlingEvents_) arrived = own_.ProcessEvents(false);
      if (arrived.extents) normal_.FrameWritten();
      normal_.Observed(*outer, Spans(*outer));
      KeepMinimumSize(*outer);
    }
  }
  if (handlingEvents_) return;
  Follow(arrived);
  EventsArrived();
}

void PlacementCore::KeepMinimumSize(const QRect& outer) {
  const std::optional<QSize> wanted = minimum_.Keep(outer.size());
  if (!wanted) return;
  const HWND window = toolkit_.Handle();
  if (window == 0) {
    Place(QRect(outer.topLeft(), *wanted));
    return;
  }
  // The size alone: a move asked for since the size was read (a pager's, right after its
  // resize) stands.
  const FrameExtents& e = Extents();
  own_.ResizeClient(window, wanted->width() - e.left - e.right,
                    wanted->height() - e.top - e.bottom);
}

bool PlacementCore::ServerAgrees() {
  const HWND window = toolkit_.Handle();
  if (window == 0) return true;
  const std::optional<RECT> client = own_.ClientRect(window);
  return client && Geometry::Near(*client, toolkit_.Client());
}

QRect PlacementCore::WorkArea() {
  return Geometry::ToQRect(own_.WorkArea());
}

std::vector<QRect> PlacementCore::Monitors() {
  std::vector<QRect> monitors;
  for (const RECT& monitor : own_.MonitorRects()) monitors.push_back(Geometry::ToQRect(monitor));
  return monitors;
}

bool PlacementCore::Spans(const QRect& outer) {
  return Geometry::SpansWorkArea(outer, WorkArea(), Extents());
}

void PlacementCore::Read(WINDOWPLACEMENT& placement) {
  const HWND window = toolkit_.Handle();
  const OwnWindow::State state = window != 0 ? own_.ReadState(window) : OwnWindow::State{};
  placement.length = sizeof(WINDOWPLACEMENT);
  placement.showCmd =
      state.iconic ? SW_SHOWMINIMIZED : (state.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  placement.flags = state.iconic && state.maximized ? WPF_RESTORETOMAXIMIZED : 0;
  // Minimized and maximized positions have no meaning here.
  placement.ptMinPosition = POINT{-1, -1};
  placement.ptMaxPosition = POINT{-1, -1};
  normal_.TakeBackMaximized(state.maximized, false,
                            [this](const QRect& outer) { return Spans(outer); });
  // The state the record's show command was read from: the window manager may change it at any
  // moment (withdrawing a window that is going, say), and a normal rectangle read after that
  // would not belong with the show command saved.
  if (const std::optional<QRect> outer = CurrentNormalOuter(state)) normal_.Set(*outer);
  const FrameExtents& e = Extents();
  const QRect client = toolkit_.Client();
  QRect normal = normal_.Get().value_or(
      QRect(toolkit_.FramePosition(),
            QSize(client.width() + e.left + e.right, client.height() + e.top + e.bottom)));
  const QRect area = WorkArea();
  normal.translate(-area.left(), -area.top());
  placement.rcNormalPosition = Geometry::ToRect(normal);
  EventsArrived();
}

std::optional<QRect> PlacementCore::Fit(const RECT& normal, QRect& workArea) {
  workArea = WorkArea();
  return ReachablePlacement::Fit(normal, workArea, Monitors(), Extents().top);
}

void PlacementCore::KeepRestoredPosition(const RECT& normal, const QRect& workArea) {
  if (own_.TellsPosition()) return;
  normal_.KeepPosition(QPoint(normal.left + workArea.left(), normal.top + workArea.top()));
}

void PlacementCore::ShowingNormal() {
  unmaximize_.ShowNormal(firstMap_.MappedOnce());
}

void PlacementCore::ShowingMaximized() {
  unmaximize_.ShowMaximized(firstMap_.MappedOnce(), normal_.Get());
}
