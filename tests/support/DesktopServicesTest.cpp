#include "DesktopServicesTest.h"

#include <QtTest>
#include <algorithm>
#include <optional>

#include "SystemTexts.h"
#include "Wait.h"
#include "WindowHelper.h"
#include "WlWindowHelper.h"
#include "XProbe.h"
#include "testhide/TForm1.h"

DesktopServicesTest::DesktopServicesTest(bool selected, PrivateDesktop& desktop,
                                         const QString& backend)
    : selected_(selected), desktop_(desktop), backend_(backend) {}

DesktopServicesTest::~DesktopServicesTest() = default;

void DesktopServicesTest::Rebuild() {
  shown_.Form()->RefreshButton->click();
}

int DesktopServicesTest::RowTitled(const QString& title) const {
  return FormCommands::RowTitled(*shown_.Form(), title);
}

void DesktopServicesTest::Run(FormCommand command, const QPoint& to) {
  FormCommands::Run(*shown_.Form(), command, to);
}

void DesktopServicesTest::initTestCase() {
  QVERIFY2(desktop_.Ready(), qPrintable(desktop_.Error()));
  QVERIFY2(selected_, qPrintable(QStringLiteral("the %1 backend was not selected").arg(backend_)));
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void DesktopServicesTest::init() {
  helper_ = std::make_unique<WlWindowHelper>();
  QVERIFY2(helper_->Started(), helper_->LastAnswer().constData());
  const QByteArray previous = qgetenv("DISPLAY");
  qputenv("DISPLAY", desktop_.XDisplay().toLocal8Bit());
  x11_ = std::make_unique<WindowHelper>();
  probe_ = std::make_unique<XProbe>();
  qputenv("DISPLAY", previous);
  QVERIFY2(x11_->Started(), x11_->LastAnswer().constData());
  QVERIFY(probe_->Connected());
  QVERIFY(shown_.Show());
}

void DesktopServicesTest::cleanup() {
  shown_.Close();
  probe_.reset();
  x11_.reset();
  helper_.reset();
}

bool DesktopServicesTest::Select(const QString& title) {
  // The desktop lists a new window once it has mapped it: the list is rebuilt until it is there.
  const bool listed = WaitFor([&] {
    Rebuild();
    return RowTitled(title) >= 0;
  });
  if (listed) shown_.Form()->StringGrid1->SetRow(RowTitled(title));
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
  const QString native = shown_.Form()->StringGrid1->Cells(2, RowTitled(accented));
  QCOMPARE(native, QStringLiteral("quandrel-wlhelper"));
  const int x11 = RowTitled(QStringLiteral("An X11 window"));
  QVERIFY(x11 >= 0);
  QCOMPARE(shown_.Form()->StringGrid1->Cells(2, x11), QStringLiteral("quandrel-winhelper"));
  // The program's own window is a window of the desktop like any other.
  QVERIFY(RowTitled(SystemTexts::kFormCaption) >= 0);
  bool number = false;
  QVERIFY(shown_.Form()->StringGrid1->Cells(1, x11).toUInt(&number) > 0 && number);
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
