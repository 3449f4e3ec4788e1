#include "WlHelperServer.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QUrl>
#include <QtTest>
#include <cstdio>

WlHelperServer::WlHelperServer() : input_(STDIN_FILENO, QSocketNotifier::Read) {
  connect(&input_, &QSocketNotifier::activated, this, &WlHelperServer::Readable);
}

void WlHelperServer::Readable() {
  char chunk[4096];
  const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
  if (got <= 0) {
    // The test has gone: so do the helper and its windows.
    input_.setEnabled(false);
    QCoreApplication::quit();
    return;
  }
  buffer_.append(chunk, static_cast<int>(got));
  for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
    const QByteArray line = buffer_.left(end).trimmed();
    buffer_.remove(0, end + 1);
    const QByteArray answer = Handle(line) + '\n';
    std::fwrite(answer.constData(), 1, static_cast<std::size_t>(answer.size()), stdout);
    std::fflush(stdout);
  }
}

QByteArray WlHelperServer::Handle(const QByteArray& line) {
  const QList<QByteArray> words = line.split(' ');
  const QByteArray& verb = words.value(0);
  const auto title = [&](int index) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(words.value(index)));
  };
  if (verb == "create") {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title(1));
    window->resize(200, 150);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 20000)) return "err the window was not shown";
    windows_[++last_] = std::move(window);
    return "ok " + QByteArray::number(last_);
  }
  if (verb == "pid") return "ok " + QByteArray::number(QCoreApplication::applicationPid());
  const auto found = windows_.find(words.value(1).toInt());
  if (found == windows_.end()) return "err no such window";
  if (verb == "rename") {
    found->second->setWindowTitle(title(2));
    return "ok";
  }
  if (verb == "destroy") {
    windows_.erase(found);
    // The compositor hears of it once the request has left.
    QGuiApplication::sync();
    return "ok";
  }
  return "err unknown command";
}
