// The modal boxes come up centred on the screen, measured as the window manager placed their
// frames, for the program's real messages, beside the main window and after it was hidden.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QtTest>
#include <optional>

#include "Centring.h"
#include "ModalBoxCatcher.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "XProbe.h"
#include "components/MessageBoxes.h"

class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void boxFrameIsCentredOnTheScreen_data();
  void boxFrameIsCentredOnTheScreen();

 private:
  XProbe probe_;
};

namespace {

enum Kind { Message, Error, Exception };

}  // namespace

void MessageBoxesTest::initTestCase() {
  QVERIFY(probe_.Connected());
}

void MessageBoxesTest::boxFrameIsCentredOnTheScreen_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("text");
  // Another window of the program is shown and framed, or has been and is hidden again, as the
  // main window is when a save at the end of the program is refused.
  QTest::addColumn<bool>("shown");
  const QString close = SystemTexts::CloseMessage(1400);
  const QString move = SystemTexts::kMoveMessage;
  const QString owner = QStringLiteral("Can not determine executable name for this process");
  const QString unable = QStringLiteral("Unable to write to Quandrel.ini");
  // Long enough to be wrapped at half the screen's width.
  const QString wrapped = (close + u' ').repeated(6);
  for (const bool shown : {true, false}) {
    const char* with = shown ? "beside the main window" : "after the main window went";
    QTest::addRow("close failure, %s", with) << int(Message) << close << shown;
    QTest::addRow("move error, %s", with) << int(Error) << move << shown;
    QTest::addRow("write refused, %s", with) << int(Exception) << unable << shown;
    QTest::addRow("owner lookup, %s", with) << int(Message) << owner << shown;
    QTest::addRow("wrapped text, %s", with) << int(Message) << wrapped << shown;
  }
}

void MessageBoxesTest::boxFrameIsCentredOnTheScreen() {
  QFETCH(int, kind);
  QFETCH(QString, text);
  QFETCH(bool, shown);
  QWidget window;
  window.resize(300, 200);
  window.show();
  const auto windowId = static_cast<quint32>(window.winId());
  // Taken in and mapped by the manager, not only announced: mutter writes WM_STATE and the frame
  // before it maps the client, and a hide in between is lost, as mutter then frames the window
  // again and keeps it shown.
  QVERIFY(WaitFor([&] { return probe_.Managed(windowId); }));
  // The program learns its frame from the toolkit, which finds it once the window is framed.
  QVERIFY(WaitFor([&] { return !window.windowHandle()->frameMargins().isNull(); }));
  if (!shown) {
    window.hide();
    QVERIFY(WaitFor([&] { return probe_.WmState(windowId) != IcccmState::Normal; }));
  }
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  std::optional<QRect> outer;
  QString failure;
  ModalBoxCatcher catcher(Qt::Key_Return, [&](QMessageBox* box) {
    const auto id = static_cast<quint32>(box->winId());
    if (!WaitFor(
            [&] { return probe_.WmState(id) == IcccmState::Normal && probe_.FrameExtents(id); })) {
      failure = QStringLiteral("the box was never framed");
      return;
    }
    // The frame's final place: centred, or where it stays once the window manager is done. A
    // box placed for a frame it has not got yet stands a pixel off until its own frame comes.
    WaitFor([&] {
      outer = probe_.OuterGeometry(id);
      return outer && Centring::Centred(Centring::DoubledOffset(*outer, screen));
    });
  });
  if (kind == Message) {
    MessageBoxes::ShowMessage(text);
  } else if (kind == Error) {
    MessageBoxes::ErrorBox(text);
  } else {
    MessageBoxes::ShowException(text);
  }
  QCOMPARE(catcher.Count(), 1);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  QVERIFY(outer.has_value());
  const QPoint off = Centring::DoubledOffset(*outer, screen);
  QVERIFY2(Centring::Centred(off),
           qPrintable(QStringLiteral("frame %1,%2 %3x%4 off centre by %5,%6 half pixels")
                          .arg(outer->x())
                          .arg(outer->y())
                          .arg(outer->width())
                          .arg(outer->height())
                          .arg(off.x())
                          .arg(off.y())));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(SystemTexts::kApplicationTitle);
  MessageBoxesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "MessageBoxesTest.moc"
