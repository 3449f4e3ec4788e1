// The tests' own harness: a helper's answer belongs to the command it answers, however late it
// comes, and a helper request that failed on the X server is answered with an error.

#include <xcb/xcb.h>

#include <QProcess>
#include <QtTest>

#include "support/ChildProcess.h"
#include "support/HelperExchange.h"
#include "support/Wait.h"
#include "support/WindowHelper.h"
#include "support/XClient.h"

class HelperAnswersTest : public QObject {
  Q_OBJECT

 private slots:
  void lateAnswerIsNotTakenForTheNextOne();
  void activateAnswersAnErrorForAWindowGone();
  void errorThatCameWhileTheClockWasReadIsKept();
};

// A stand-in helper that holds back its answer to the first command until the second has come,
// and then answers both in order: the first one late, after the test has given up on it.
void HelperAnswersTest::lateAnswerIsNotTakenForTheNextOne() {
  QProcess helper;
  helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  TieToTest(helper);
  helper.start(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"),
       QStringLiteral("read a; read b; echo \"${a%% *} ok late\"; echo \"${b%% *} ok now\"; "
                      "read end")});
  QVERIFY(helper.waitForStarted(DeadlineMs()));
  HelperExchange exchange;
  QByteArray last;
  QCOMPARE(exchange.Exchange(helper, "first", QDeadlineTimer(ScaledMs(200)), last), QByteArray());
  QVERIFY2(last.startsWith("no answer to: first"), last.constData());
  QCOMPARE(exchange.Exchange(helper, "second", QDeadlineTimer(HelperExchange::AnswerMs()), last),
           QByteArray("ok now"));
  helper.closeWriteChannel();
  QVERIFY(helper.waitForFinished(DeadlineMs()));
}

void HelperAnswersTest::activateAnswersAnErrorForAWindowGone() {
  WindowHelper helper;
  QVERIFY2(helper.Started(), helper.LastAnswer().constData());
  const quint32 window = helper.CreateTitled("Activated, then gone");
  QVERIFY2(window != 0, helper.LastAnswer().constData());
  const QByteArray id = QByteArray::number(window);
  // The same request on a window that exists is answered ok, so the error below is the window's.
  QCOMPARE(helper.Command("activate " + id), QByteArray("ok"));
  QVERIFY(helper.Destroy(window));
  const QByteArray answer = helper.Command("activate " + id);
  QVERIFY2(answer.startsWith("err "), answer.constData());
}

// An earlier request without a reply failed; its error arrives while the client waits for the
// server's time, and must come out of TakeError instead of going with the events dropped there.
void HelperAnswersTest::errorThatCameWhileTheClockWasReadIsKept() {
  XClient x;
  QVERIFY(x.Connected());
  xcb_connection_t* c = x.Get();
  const xcb_window_t own = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, own, x.Root(), 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  QVERIFY(x.Sync());
  QVERIFY(!x.TakeError());
  const xcb_window_t never = xcb_generate_id(c);  // an id no window has
  xcb_map_window(c, never);
  QVERIFY(x.RequestActive(own));
  const std::optional<xcb_generic_error_t> error = x.TakeError();
  QVERIFY(error.has_value());
  QCOMPARE(int{error->error_code}, int{XCB_WINDOW});
  QCOMPARE(error->resource_id, never);
  QVERIFY(!x.TakeError());
  xcb_destroy_window(c, own);
  QVERIFY(x.Sync());
}

QTEST_GUILESS_MAIN(HelperAnswersTest)
#include "HelperAnswersTest.moc"
