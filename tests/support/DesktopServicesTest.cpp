#include "DesktopServicesTest.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <optional>

#include "ModalBoxCatcher.h"
#include "ProtocolLog.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "WlWindowHelper.h"
#include "XProbe.h"
#include "platform/WinApi.h"
#include "testhide/TForm1.h"

namespace {

const QString kCloseError =
    QStringLiteral("There was a problem closeing the selected window. Error code : 1400");
const QString kMoveError =
    QStringLiteral("An error ocurred while trying to move the selected window");

// The requests that went out on windows of the Plasma window management protocol, by name, but
// the destroy of a window's object once the window has gone.
QList<QByteArray> WindowRequests(const QList<ProtocolLog::Message>& messages) {
  QList<QByteArray> names;
  for (const ProtocolLog::Message& message : messages) {
    if (message.sent && message.interface == "org_kde_plasma_window" && message.name != "destroy") {
      names.append(message.name);
    }
  }
  return names;
}

}  // namespace

DesktopServicesTest::DesktopServicesTest(bool selected, PrivateDesktop& desktop,
                                         const QString& backend, const ProtocolLog* log)
    : selected_(selected), desktop_(desktop), backend_(backend), log_(log) {}

DesktopServicesTest::~DesktopServicesTest() = default;

void DesktopServicesTest::Rebuild() {
  form_->RefreshButton->click();
}

int DesktopServicesTest::RowTitled(const QString& title) const {
  return FormCommands::RowTitled(*form_, title);
}

void DesktopServicesTest::Run(FormCommand command, const QPoint& to) {
  FormCommands::Run(*form_, command, to);
}

void DesktopServicesTest::initTestCase() {
  QVERIFY2(desktop_.Ready(), qPrintable(desktop_.Error()));
  QVERIFY2(selected_, qPrintable(QStringLiteral("the %1 backend was not selected").arg(backend_)));
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void DesktopServicesTest::init() {
  config_ = std::make_unique<QTemporaryDir>();
  qputenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit());
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
  const QByteArray previous = qgetenv("DISPLAY");
  qputenv("DISPLAY", desktop_.XDisplay().toLocal8Bit());
  x11_ = std::make_unique<WindowHelper>();
  probe_ = std::make_unique<XProbe>();
  qputenv("DISPLAY", previous);
  QVERIFY2(x11_->Started(), x11_->LastAnswer().constData());
  QVERIFY(probe_->Connected());
  form_ = std::make_unique<TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get(), DeadlineMs()));
}

void DesktopServicesTest::cleanup() {
  form_.reset();
  probe_.reset();
  x11_.reset();
  helper_.reset();
  config_.reset();
}

bool DesktopServicesTest::Select(const QString& title) {
  // The desktop lists a new window once it has mapped it: the list is rebuilt until it is there.
  const bool listed = WaitFor([&] {
    Rebuild();
    return RowTitled(title) >= 0;
  });
  if (listed) form_->StringGrid1->SetRow(RowTitled(title));
  return listed;
}

quint32 DesktopServicesTest::XWindow(const QByteArray& title) {
  const quint32 window = x11_->CreateTitled(title);
  if (window == 0 || !WaitFor([&] { return probe_->Managed(window); })) return 0;
  return window;
}

void DesktopServicesTest::windowsAreListedWithTitlesAndOwners() {
  const QString accented = QStringLiteral("Fen\u00eatre \u2014 \u7a93");
  QVERIFY2(helper_->Create(accented.toUtf8()) != 0, helper_->LastAnswer().constData());
  QVERIFY(XWindow("An X11 window") != 0);
  QVERIFY(XWindow(QByteArray(300, 'w')) != 0);
  QVERIFY(Select(accented));
  QVERIFY(Select(QString(254, QLatin1Char('w'))));
  // Owners come from the process ids the desktop gives, the XWayland window's included.
  const QString native = form_->StringGrid1->Cells(2, RowTitled(accented));
  QCOMPARE(native, QStringLiteral("quandrel-wlhelper"));
  const int x11 = RowTitled(QStringLiteral("An X11 window"));
  QVERIFY(x11 >= 0);
  QCOMPARE(form_->StringGrid1->Cells(2, x11), QStringLiteral("quandrel-winhelper"));
  // The program's own window is a window of the desktop like any other.
  QVERIFY(RowTitled(QStringLiteral("Window Manager")) >= 0);
  bool number = false;
  QVERIFY(form_->StringGrid1->Cells(1, x11).toUInt(&number) > 0 && number);
}

void DesktopServicesTest::listFollowsTheDesktopsStackingOrder() {
  const quint32 lower = XWindow("Lower");
  const quint32 upper = XWindow("Upper");
  QVERIFY(lower != 0 && upper != 0);
  for (const quint32 raised : {lower, upper, lower}) {
    const QString title = raised == lower ? QStringLiteral("Lower") : QStringLiteral("Upper");
    const QString other = raised == lower ? QStringLiteral("Upper") : QStringLiteral("Lower");
    QVERIFY(Select(title));
    Run(FormCommand::Show);
    // The witness: the desktop's stacking of its X11 clients.
    QVERIFY(WaitFor([&] {
      const std::vector<quint32> order = probe_->ClientStackingTopFirst();
      const auto at = [&](quint32 w) { return std::find(order.begin(), order.end(), w); };
      return at(raised) < at(raised == lower ? upper : lower);
    }));
    QVERIFY(WaitFor([&] {
      Rebuild();
      return RowTitled(title) >= 0 && RowTitled(title) < RowTitled(other);
    }));
  }
}

void DesktopServicesTest::showActivatesAndLeavesAMinimizedWindowMinimized() {
  const quint32 window = XWindow("To be shown");
  QVERIFY(window != 0);
  QVERIFY(XWindow("In front") != 0);
  QVERIFY(Select(QStringLiteral("To be shown")));
  Run(FormCommand::Show);
  QVERIFY(WaitFor([&] { return probe_->ActiveWindow() == window; }));
  Run(FormCommand::Minimize);
  QVERIFY(WaitFor([&] { return probe_->WmState(window) == IcccmState::Iconic; }));
  // The desktop would bring it back on an activation; Show leaves it minimized, as on X11.
  Run(FormCommand::Show);
  QVERIFY(helper_->Sync());
  Rebuild();
  QCOMPARE(probe_->WmState(window), IcccmState::Iconic);
}

void DesktopServicesTest::minimizeAndCloseMinimize_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::newRow("Minimize") << FormCommand::Minimize;
  QTest::newRow("Close") << FormCommand::Close;
}

void DesktopServicesTest::minimizeAndCloseMinimize() {
  QFETCH(FormCommand, command);
  const quint32 window = XWindow("To be minimized");
  QVERIFY(window != 0);
  QVERIFY(Select(QStringLiteral("To be minimized")));
  Run(command);
  QVERIFY(WaitFor([&] { return probe_->WmState(window) == IcccmState::Iconic; }));
  // Minimized, not closed: the window is still there and listed.
  QVERIFY(probe_->Exists(window));
  Rebuild();
  QVERIFY(RowTitled(QStringLiteral("To be minimized")) >= 0);
}

void DesktopServicesTest::movePlacesTheFrameExactly_data() {
  QTest::addColumn<QPoint>("to");
  QTest::newRow("on the screen") << QPoint(10, 20);
  QTest::newRow("partly off the screen") << QPoint(-150, 600);
}

void DesktopServicesTest::movePlacesTheFrameExactly() {
  QFETCH(QPoint, to);
  const quint32 window = XWindow("To be moved");
  QVERIFY(window != 0);
  QVERIFY(Select(QStringLiteral("To be moved")));
  const std::optional<QRect> before = probe_->OuterGeometry(window);
  QVERIFY(before.has_value());
  Run(FormCommand::Move, to);
  // The frame's top-left lands on the pixel, its size stays.
  std::optional<QRect> outer;
  QVERIFY2(WaitFor([&] {
             outer = probe_->OuterGeometry(window);
             return outer && outer->topLeft() == to;
           }),
           qPrintable(QStringLiteral("outer %1,%2")
                          .arg(outer.value_or(QRect()).x())
                          .arg(outer.value_or(QRect()).y())));
  QCOMPARE(outer->size(), before->size());
}

void DesktopServicesTest::commandOnAClosedWindow_data() {
  QTest::addColumn<FormCommand>("command");
  QTest::addColumn<QString>("box");
  QTest::newRow("Show") << FormCommand::Show << QString();
  QTest::newRow("Minimize") << FormCommand::Minimize << QString();
  QTest::newRow("Close") << FormCommand::Close << kCloseError;
  QTest::newRow("Move") << FormCommand::Move << kMoveError;
}

void DesktopServicesTest::commandOnAClosedWindow() {
  QFETCH(FormCommand, command);
  QFETCH(QString, box);
  const quint32 window = XWindow("Gone before the command");
  QVERIFY(window != 0);
  QVERIFY(Select(QStringLiteral("Gone before the command")));
  const int row = form_->StringGrid1->Row();
  const int rows = form_->StringGrid1->RowCount();
  QVERIFY(x11_->Destroy(window));
  // The desktop has let it go once it is off its client list.
  QVERIFY(WaitFor([&] {
    const std::vector<quint32> clients = probe_->ClientList();
    return std::find(clients.begin(), clients.end(), window) == clients.end();
  }));
  const qint64 mark = log_ != nullptr ? log_->Mark() : 0;
  ModalBoxCatcher boxes;
  SetLastError(ERROR_SUCCESS);
  Run(command);
  // Told gone, where nothing is shown too, and nothing asked of any window in its place.
  QCOMPARE(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  if (log_ != nullptr) QCOMPARE(WindowRequests(log_->Since(mark)), QList<QByteArray>{});
  if (box.isEmpty()) {
    QCOMPARE(boxes.Count(), 0);
  } else {
    QVERIFY(boxes.WaitForBoxes(1));
    QCOMPARE(boxes.Texts(), QStringList{box});
  }
  // The list stays as it was.
  QCOMPARE(form_->StringGrid1->RowCount(), rows);
  QCOMPARE(form_->StringGrid1->Row(), row);
}
