// The own window's placement decisions replayed without a display: a desktop that tells what it
// is told and records what it is asked, and a toolkit that holds the geometry it was given. Each
// row is a behaviour a window manager of the test matrix shows (ManagerRules, the README's
// table); the end-to-end tests check the same under the real managers.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formstorage/PlacementCore.h"
#include "formstorage/PlacementToolkit.h"
#include "platform/DevicePixels.h"
#include "platform/OwnWindow.h"

namespace {

constexpr HWND kWindow = 0x400001;
const QRect kWorkArea(0, 0, 1024, 768);
const QRect kDesigned(190, 121, 595, 359);
constexpr FrameExtents kFrame{5, 5, 29, 5};
constexpr FrameExtents kMaximizedFrame{0, 0, 29, 0};

RECT ToRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect Inner(const QRect& outer, const FrameExtents& e) {
  return QRect(outer.left() + e.left, outer.top() + e.top, outer.width() - e.left - e.right,
               outer.height() - e.top - e.bottom);
}

// The desktop's side: the window as the server holds it, and the events still to be read.
class ToldDesktop final : public OwnWindow {
 public:
  bool answersExtents = true;
  std::optional<FrameExtents> extents;
  FrameExtents extentsToAnnounce = kFrame;
  State state{.exists = true, .managedNormal = true, .shown = true, .visible = true};
  QRect client;
  std::vector<QRect> monitors{kWorkArea};
  bool configuredSinceMap = false;
  // Each read of the events takes the next batch; an empty queue gives no change.
  std::deque<Changes> events;
  std::vector<QRect> moves;
  std::vector<QSize> resizes;

  bool TellsPosition() const override { return true; }
  Changes ProcessEvents(bool /*readSocket*/) override {
    if (events.empty()) return {};
    const Changes next = events.front();
    events.pop_front();
    return next;
  }
  FrameExtents RequestFrameExtents(HWND, int, bool* known) override {
    *known = answersExtents;
    if (answersExtents) extents = extentsToAnnounce;
    return extents.value_or(FrameExtents{});
  }
  std::optional<FrameExtents> ReadFrameExtents(HWND) override { return extents; }
  State ReadState(HWND) override { return state; }
  std::optional<RECT> ClientRect(HWND) override { return ToRect(client); }
  RECT WorkArea() override { return ToRect(kWorkArea); }
  std::vector<RECT> MonitorRects() override {
    std::vector<RECT> rects;
    for (const QRect& m : monitors) rects.push_back(ToRect(m));
    return rects;
  }
  bool ConfiguredSinceFirstMap(HWND) const override { return configuredSinceMap; }
  bool MoveOuter(HWND, const RECT& outer) override {
    moves.emplace_back(outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    return true;
  }
  void ResizeClient(HWND, int width, int height) override { resizes.emplace_back(width, height); }
};

// The toolkit's side: what it was last asked for is what it holds, placed in its logical pixels
// at its ratio to the screen's, a pixel off where none of them is the one asked for.
class ToldToolkit final : public PlacementToolkit {
 public:
  QRect client;
  QSize minimum;
  std::vector<QRect> placed;
  double ratio = 1.0;

  HWND Handle() const override { return kWindow; }
  QRect Client() const override { return client; }
  QPoint FramePosition() const override { return client.topLeft(); }
  void PlaceClient(const QRect& rect) override {
    client =
        QRect(QPoint(DevicePixels::FromLogical(DevicePixels::ToLogical(rect.x(), ratio), ratio),
                     DevicePixels::FromLogical(DevicePixels::ToLogical(rect.y(), ratio), ratio)),
              rect.size());
    placed.push_back(rect);
  }
  void SetMinimumClient(const QSize& logical) override { minimum = logical; }
  double Ratio() const override { return ratio; }
};

struct Scenario {
  ToldDesktop desktop;
  ToldToolkit toolkit;
  PlacementCore core{desktop, toolkit};

  // The first show as the program makes it, the minimum size set first; the server then holds
  // what the toolkit asked for.
  void Show(const QRect& designed = kDesigned) {
    core.SetMinimum(QSize(400, 300));
    core.FirstShow(kWindow, designed);
    desktop.client = toolkit.client;
  }
  // The manager announces something; the program's loop reads it.
  void Announce(OwnWindow::Changes changes, std::deque<OwnWindow::Changes> withReplies = {}) {
    desktop.events.push_back(changes);
    for (const OwnWindow::Changes& more : withReplies) desktop.events.push_back(more);
    core.EventsArrived();
  }
  // The window is moved or sized (outer rectangle, the frame followed) and the toolkit reports
  // it.
  void Move(const QRect& outer) {
    desktop.client = Inner(outer, core.Extents());
    toolkit.client = desktop.client;
    core.MovedOrResized();
  }
  QRect SavedNormal() {
    WINDOWPLACEMENT placement{};
    core.Read(placement);
    const RECT& r = placement.rcNormalPosition;
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
};

struct Row {
  const char* name;
  const char* behaviour;
  std::function<void(Scenario&)> replay;
};

const Row kRows[] = {
    {"FrameKnownAtFirstShow",
     "the frame is known before the first show: the client goes inside it at once",
     [](Scenario& s) {
       s.Show();
       EXPECT_EQ(s.toolkit.placed, std::vector<QRect>{Inner(kDesigned, kFrame)});
       // The minimum is the outer one less the frame.
       EXPECT_EQ(s.toolkit.minimum, QSize(390, 266));
       EXPECT_EQ(s.SavedNormal(), kDesigned);
     }},
    {"FrameOnlyAfterMap",
     "frame only after map: placed without a frame, placed again once the frame comes",
     [](Scenario& s) {
       s.desktop.answersExtents = false;
       s.Show();
       EXPECT_EQ(s.toolkit.client, kDesigned);
       s.desktop.extents = kFrame;
       s.Announce({.extents = true, .mapped = true});
       EXPECT_EQ(s.toolkit.client, Inner(kDesigned, kFrame));
       EXPECT_EQ(s.toolkit.minimum, QSize(390, 266));
       EXPECT_TRUE(s.desktop.moves.empty());
     }},
    {"FrameOnlyAfterMapFillingTheWorkArea",
     "frame only after map, filling the work area as placed: the frame is taken all the same",
     [](Scenario& s) {
       s.desktop.answersExtents = false;
       s.Show(kWorkArea);
       s.desktop.extents = kFrame;
       s.Announce({.extents = true});
       EXPECT_EQ(s.core.Extents(), kFrame);
       EXPECT_EQ(s.toolkit.client, Inner(kWorkArea, kFrame));
     }},
    {"LateFrameAfterAUsersResize", "a late frame after a user's resize: the user's size stays",
     [](Scenario& s) {
       s.desktop.answersExtents = false;
       s.Show();
       // The user sizes the window before the frame is known; server and toolkit agree.
       const QRect resized(190, 121, 700, 500);
       s.toolkit.client = resized;
       s.desktop.client = resized;
       s.core.MovedOrResized();
       s.desktop.extents = kFrame;
       s.Announce({.extents = true});
       EXPECT_EQ(s.toolkit.placed.size(), 1u);
       EXPECT_EQ(s.toolkit.client, resized);
       EXPECT_EQ(s.SavedNormal().size(), QSize(710, 534));
     }},
    {"FrameBeforeState",
     "frame before state: a maximized frame read as a normal one is taken back by the state",
     [](Scenario& s) {
       s.Show();
       s.desktop.extents = kMaximizedFrame;
       s.Announce({.extents = true});
       EXPECT_EQ(s.core.Extents(), kMaximizedFrame);
       s.desktop.state.maximized = true;
       s.desktop.state.shown = true;
       s.Announce({.state = true});
       EXPECT_EQ(s.core.Extents(), kFrame);
       EXPECT_EQ(s.toolkit.minimum, QSize(390, 266));
     }},
    {"StateBeforeFrame", "state before frame: the maximized frame is never taken",
     [](Scenario& s) {
       s.Show();
       s.desktop.state.maximized = true;
       s.Announce({.state = true});
       s.desktop.extents = kMaximizedFrame;
       s.desktop.client = Inner(kWorkArea, kMaximizedFrame);
       s.Announce({.extents = true});
       EXPECT_EQ(s.core.Extents(), kFrame);
     }},
    {"StateChangeWithTheExtentsReplies",
     "a state change that came in with the extents' replies leaves them to the events after",
     [](Scenario& s) {
       s.Show();
       s.desktop.extents = kMaximizedFrame;
       s.Announce({.extents = true}, {{.state = true}});
       EXPECT_EQ(s.core.Extents(), kFrame);
     }},
    {"MaximizedGeometryBeforeTheState",
     "maximized geometry before the state: the last plain normal rectangle is saved",
     [](Scenario& s) {
       s.Show();
       // The manager gives the window its maximized height, then its width, before the state;
       // the toolkit reports both as moves of a normal window.
       for (const QRect& outer : {QRect(190, 0, 595, 768), QRect(0, 0, 1024, 768)}) {
         s.desktop.client = Inner(outer, kFrame);
         s.toolkit.client = s.desktop.client;
         s.core.MovedOrResized();
       }
       s.desktop.state.maximized = true;
       s.Announce({.state = true});
       EXPECT_EQ(s.SavedNormal(), kDesigned);
     }},
    {"FluxboxMaximizeSteps",
     "maximized in steps, each after a write of the frame, before the state: the rectangle "
     "before the steps is saved, whatever each step read half done looked like",
     [](Scenario& s) {
       s.Show();
       const QRect normal(120, 80, 700, 420);
       // The user's move, in a loop turn of its own.
       s.Move(normal);
       s.core.EventsArrived(false);
       // The frame written again as it was, before the frame goes to the top; a late report of
       // the user's move, read in between, finds the window where it was.
       s.Announce({.extents = true});
       s.Move(normal);
       s.core.EventsArrived(false);
       s.Move(QRect(120, 0, 700, 420));
       // The resize of the same step, reported on in the same loop turn.
       s.Move(QRect(120, 0, 700, 768));
       s.core.EventsArrived(false);
       // Maximized one way only; then the borderless frame, its border taken off the client.
       s.Announce({.state = true});
       s.desktop.extents = kMaximizedFrame;
       s.Announce({.extents = true});
       s.desktop.client = QRect(120, 29, 690, 734);
       s.toolkit.client = s.desktop.client;
       s.core.MovedOrResized();
       s.core.EventsArrived(false);
       // The width, after the frame written once more.
       s.Announce({.extents = true});
       s.desktop.client = Inner(kWorkArea, kMaximizedFrame);
       s.toolkit.client = s.desktop.client;
       s.core.MovedOrResized();
       s.core.EventsArrived(false);
       s.desktop.state.maximized = true;
       s.Announce({.state = true});
       EXPECT_EQ(s.core.Extents(), kFrame);
       EXPECT_EQ(s.SavedNormal(), normal);
     }},
    {"FluxboxMaximizeStepsHandledAtOnce",
     "the same steps on a busy machine: each read with the frame's write in its replies, the "
     "state changes and the last writes handled in one go, nothing of the frame taken",
     [](Scenario& s) {
       s.Show();
       const QRect normal(120, 80, 700, 420);
       s.Move(normal);
       s.core.EventsArrived(false);
       for (const QRect& step : {QRect(120, 0, 700, 420), QRect(120, 0, 700, 768)}) {
         s.desktop.events.push_back({.extents = true});
         s.Move(step);
         s.core.EventsArrived(false);
       }
       s.desktop.extents = kMaximizedFrame;
       s.desktop.events.push_back({.extents = true});
       s.desktop.client = Inner(kWorkArea, kMaximizedFrame);
       s.toolkit.client = s.desktop.client;
       s.core.MovedOrResized();
       s.desktop.state.maximized = true;
       s.Announce({.extents = true, .state = true});
       EXPECT_EQ(s.core.Extents(), kFrame);
       EXPECT_EQ(s.SavedNormal(), normal);
     }},
    {"UsersMoveBeforeAFrameFirstMaximize",
     "a user's move after the manager's own steps, then a maximize that writes the frame "
     "first: the user's rectangle is saved",
     [](Scenario& s) {
       s.Show();
       // The manager writes the frame and moves the window at the map.
       s.Announce({.extents = true});
       s.Move(QRect(200, 130, 595, 359));
       s.core.EventsArrived(false);
       // The user moves it, then maximizes it.
       const QRect normal(100, 60, 595, 359);
       s.Move(normal);
       s.core.EventsArrived(false);
       s.desktop.extents = kMaximizedFrame;
       s.Announce({.extents = true});
       s.desktop.state.maximized = true;
       s.Announce({.state = true});
       EXPECT_EQ(s.SavedNormal(), normal);
     }},
    {"HeldAtTheOrigin",
     "held at the origin after the map: the manager's next place is its own, not asked again",
     [](Scenario& s) {
       const QRect partlyOff(-300, 100, 595, 359);
       s.Show(kDesigned);
       s.core.Place(partlyOff);
       s.desktop.client = QRect(0, 0, 585, 325);
       s.Announce({.mapped = true});
       EXPECT_TRUE(s.desktop.moves.empty());
     }},
    {"MovedOntoTheScreenAtTheMap",
     "moved onto the screen at the map: a place off every monitor is asked for once more",
     [](Scenario& s) {
       const QRect partlyOff(-300, 100, 595, 359);
       s.Show(kDesigned);
       s.core.Place(partlyOff);
       s.desktop.client = Inner(QRect(0, 100, 595, 359), kFrame);
       s.Announce({.mapped = true});
       EXPECT_EQ(s.desktop.moves, std::vector<QRect>{partlyOff});
       // Only the first map counts.
       s.Announce({.mapped = true});
       EXPECT_EQ(s.desktop.moves.size(), 1u);
     }},
    {"OnAMonitorOrMovedSince",
     "moved at the map but wholly on a monitor, or moved by the user since: left alone",
     [](Scenario& s) {
       s.Show();
       s.desktop.client = Inner(QRect(10, 10, 595, 359), kFrame);
       s.Announce({.mapped = true});
       EXPECT_TRUE(s.desktop.moves.empty());
       Scenario other;
       other.Show();
       other.core.Place(QRect(-300, 100, 595, 359));
       other.desktop.client = Inner(QRect(0, 100, 595, 359), kFrame);
       other.desktop.configuredSinceMap = true;
       other.Announce({.mapped = true});
       EXPECT_TRUE(other.desktop.moves.empty());
     }},
    {"BetweenLogicalPixelsAtTheMap",
     "at 1.5 a stored place no logical pixel reaches: the toolkit puts the window a pixel off, "
     "and once mapped it is asked for the place itself, though the manager told of a configure",
     [](Scenario& s) {
       s.toolkit.ratio = 1.5;
       // Its client at 103, 88: between logical 68 and 69 (102, 104) and 58 and 59 (87, 89).
       const QRect stored(98, 59, 595, 359);
       s.Show();
       s.core.Place(stored);
       EXPECT_EQ(s.toolkit.client.topLeft(), QPoint(104, 89));
       s.desktop.client = s.toolkit.client;
       s.desktop.configuredSinceMap = true;
       s.Announce({.mapped = true});
       EXPECT_EQ(s.desktop.moves, std::vector<QRect>{stored});
       // Moved by the user since the map: left where the user put it.
       Scenario other;
       other.toolkit.ratio = 1.5;
       other.Show();
       other.core.Place(stored);
       other.desktop.client = Inner(QRect(300, 200, 595, 359), kFrame);
       other.desktop.configuredSinceMap = true;
       other.Announce({.mapped = true});
       EXPECT_TRUE(other.desktop.moves.empty());
     }},
    {"BetweenLogicalPixelsAfterTheManagersPlaces",
     "at 1.5 a stored place no logical pixel reaches, with kwin under load: the window first "
     "read at the manager's own place is asked for the place once the manager put it where the "
     "toolkit's request said, and again once that request, carried out late, undid the move",
     [](Scenario& s) {
       s.toolkit.ratio = 1.5;
       const QRect stored(98, 59, 595, 359);
       s.Show();
       s.core.Place(stored);
       const QRect asPlaced(s.toolkit.client.topLeft() - QPoint(kFrame.left, kFrame.top),
                            stored.size());
       // Framed at the root's origin, not placed yet.
       s.desktop.client = Inner(QRect(QPoint(0, 0), stored.size()), kFrame);
       s.desktop.configuredSinceMap = true;
       s.Announce({.mapped = true});
       EXPECT_TRUE(s.desktop.moves.empty());
       s.desktop.client = Inner(asPlaced, kFrame);
       s.Announce({.configured = true});
       EXPECT_EQ(s.desktop.moves, std::vector<QRect>{stored});
       // A notice sent before the request: the request is not made twice.
       s.Announce({.configured = true});
       EXPECT_EQ(s.desktop.moves.size(), 1u);
       s.desktop.client = Inner(stored, kFrame);
       s.Announce({.configured = true});
       s.desktop.client = Inner(asPlaced, kFrame);
       s.Announce({.configured = true});
       EXPECT_EQ(s.desktop.moves, (std::vector<QRect>{stored, stored}));
       // There, then moved by the user: left alone from then on, even a pixel off.
       s.desktop.client = Inner(stored, kFrame);
       s.Announce({.configured = true});
       s.desktop.client = Inner(QRect(300, 200, 595, 359), kFrame);
       s.Announce({.configured = true});
       s.desktop.client = Inner(asPlaced, kFrame);
       s.Announce({.configured = true});
       EXPECT_EQ(s.desktop.moves.size(), 2u);
       // Placed, but its frame not written on it yet: asked once the frame is.
       Scenario unframed;
       unframed.toolkit.ratio = 1.5;
       unframed.Show();
       unframed.core.Place(stored);
       unframed.desktop.client = unframed.toolkit.client;
       unframed.desktop.extents.reset();
       unframed.Announce({.mapped = true});
       EXPECT_TRUE(unframed.desktop.moves.empty());
       unframed.desktop.extents = kFrame;
       unframed.Announce({.extents = true});
       EXPECT_EQ(unframed.desktop.moves, std::vector<QRect>{stored});
     }},
    {"BetweenLogicalPixelsOnceMapped",
     "at 1.5, placed again once mapped (the frame came only then) where no logical pixel "
     "reaches: the desktop places it, the toolkit is not asked",
     [](Scenario& s) {
       s.toolkit.ratio = 1.5;
       s.desktop.answersExtents = false;
       const QRect stored(98, 59, 595, 359);
       s.Show();
       s.core.Place(stored);
       s.desktop.client = s.toolkit.client;
       s.desktop.extents = kFrame;
       s.Announce({.extents = true, .mapped = true});
       EXPECT_EQ(s.desktop.moves, std::vector<QRect>{stored});
       EXPECT_EQ(s.toolkit.placed.size(), 2u);
       // Where a logical pixel reaches it, the toolkit places it as at any scale.
       Scenario reached;
       reached.toolkit.ratio = 1.5;
       reached.desktop.answersExtents = false;
       reached.Show();
       reached.core.Place(QRect(99, 60, 595, 359));
       reached.desktop.client = reached.toolkit.client;
       reached.desktop.extents = kFrame;
       reached.Announce({.extents = true, .mapped = true});
       EXPECT_TRUE(reached.desktop.moves.empty());
       EXPECT_EQ(reached.toolkit.client, Inner(QRect(99, 60, 595, 359), kFrame));
     }},
    {"MinimumSizeRefused",
     "minimum size refused by a pager: the minimum is asked for once per size given",
     [](Scenario& s) {
       s.Show();
       const QRect small(190, 121, 300, 200);
       for (int i = 0; i < 2; ++i) {
         s.desktop.client = Inner(small, kFrame);
         s.toolkit.client = s.desktop.client;
         s.core.MovedOrResized();
       }
       EXPECT_EQ(s.desktop.resizes, std::vector<QSize>{QSize(390, 266)});
       // A size at the minimum clears the refusal: a later small size is fought once again.
       s.desktop.client = Inner(QRect(190, 121, 400, 300), kFrame);
       s.toolkit.client = s.desktop.client;
       s.core.MovedOrResized();
       s.desktop.client = Inner(small, kFrame);
       s.toolkit.client = s.desktop.client;
       s.core.MovedOrResized();
       EXPECT_EQ(s.desktop.resizes.size(), 2u);
     }},
    {"MaximizedFromTheStart",
     "maximized from the start, restored to the maximized size: given its normal rectangle",
     [](Scenario& s) {
       s.Show();
       s.core.ShowingMaximized();
       s.desktop.state.maximized = true;
       s.desktop.client = Inner(kWorkArea, kFrame);
       s.Announce({.state = true, .mapped = true});
       // Made normal, still as large as the work area.
       s.desktop.state.maximized = false;
       s.Announce({.state = true});
       EXPECT_EQ(s.desktop.moves, std::vector<QRect>{kDesigned});
       EXPECT_EQ(s.toolkit.client, Inner(kDesigned, kFrame));
       // Once only.
       s.desktop.state.maximized = true;
       s.Announce({.state = true});
       s.desktop.state.maximized = false;
       s.Announce({.state = true});
       EXPECT_EQ(s.desktop.moves.size(), 1u);
     }},
    {"ToolkitRequestOnItsWay",
     "while the toolkit's request is on its way, a move read off the server is not taken",
     [](Scenario& s) {
       // The toolkit has asked for one place while the server still holds an older one.
       s.Show();
       s.toolkit.client = Inner(QRect(300, 200, 595, 359), kFrame);
       s.desktop.client = Inner(QRect(250, 150, 595, 359), kFrame);
       s.core.MovedOrResized();
       // Minimized, the window tells no normal rectangle: the one kept is saved.
       s.desktop.state.shown = false;
       s.desktop.state.iconic = true;
       EXPECT_EQ(s.SavedNormal(), kDesigned);
       // Once the two agree, the move is the window's normal rectangle.
       s.desktop.state.shown = true;
       s.desktop.state.iconic = false;
       s.desktop.client = s.toolkit.client;
       s.core.MovedOrResized();
       s.desktop.state.shown = false;
       s.desktop.state.iconic = true;
       EXPECT_EQ(s.SavedNormal(), QRect(300, 200, 595, 359));
     }},
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class PlacementCoreTable : public ::testing::TestWithParam<Row> {};

TEST_P(PlacementCoreTable, Replays) {
  SCOPED_TRACE(GetParam().behaviour);
  Scenario scenario;
  GetParam().replay(scenario);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, PlacementCoreTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
