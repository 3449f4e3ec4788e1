// The placement connection's question to the window manager about the frame it will draw, against
// a real window manager, with another watched window changing its frame meanwhile (as a form
// closed just before a new one is shown loses its frame).

#include <xcb/xcb.h>

#include <QtTest>
#include <memory>

#include "platform/x11/XOwnWindow.h"
#include "support/ManagerRules.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XClient.h"
#include "support/XProbe.h"

class XOwnWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void requestedExtentsAreTheWindowsOwnWhileAnotherWindowsChange();
};

void XOwnWindowTest::requestedExtentsAreTheWindowsOwnWhileAnotherWindowsChange() {
  XProbe probe;
  QVERIFY2(probe.Connected(), "no X display");
  if (!probe.Supports("_NET_REQUEST_FRAME_EXTENTS")) {
    QSKIP("the window manager does not answer _NET_REQUEST_FRAME_EXTENTS");
  }
  XOwnWindow* placement = XOwnWindow::Instance();
  QVERIFY(placement != nullptr);
  WindowHelper helper;
  QVERIFY2(helper.Started(), helper.LastAnswer().constData());
  WindowHelper::Options options;
  options.netWmName = QByteArray("Framed");
  const quint32 framed = helper.Create(options);
  QVERIFY(framed != 0);
  QVERIFY(WaitFor([&] { return probe.Managed(framed); }));
  placement->Watch(framed);
  options.netWmName = QByteArray("New");
  options.mapped = false;
  const quint32 fresh = helper.Create(options);
  QVERIFY(fresh != 0);

  // The other window's frame changes before the question is asked: its event comes first.
  XClient other;
  QVERIFY(other.Connected());
  const std::uint32_t thin[] = {0, 0, 0, 0};
  xcb_change_property(other.Get(), XCB_PROP_MODE_REPLACE, framed, other.Atom("_NET_FRAME_EXTENTS"),
                      XCB_ATOM_CARDINAL, 32, 4, thin);
  QVERIFY(other.Sync());

  bool known = false;
  const FrameExtents extents = placement->RequestFrameExtents(fresh, DeadlineMs(), &known);
  if (!ManagerRules::AnswersFrameExtentsOfUnmappedWindows()) {
    // The manager's rule: no answer comes, and the other window's change is not taken for one.
    QVERIFY(!known);
    QVERIFY(!probe.FrameExtents(fresh).has_value());
    return;
  }
  QVERIFY(known);
  const auto announced = probe.FrameExtents(fresh);
  QVERIFY(announced.has_value());
  QCOMPARE(extents, *announced);
}

QTEST_MAIN(XOwnWindowTest)
#include "XOwnWindowTest.moc"
