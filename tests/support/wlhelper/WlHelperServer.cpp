#include "WlHelperServer.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "../HelperTag.h"

WlHelperServer::WlHelperServer(int limitMs)
    : limitMs_(limitMs), input_(STDIN_FILENO, QSocketNotifier::Read) {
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
  // A command that waits for the compositor runs the event loop; the next line waits its turn,
  // so that the answers leave in the order of the commands.
  input_.setEnabled(false);
  for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
    QByteArray line;
    const QByteArray tag = HelperTag::Split(buffer_.left(end).trimmed(), line);
    buffer_.remove(0, end + 1);
    const QByteArray answer = HelperTag::Answer(tag, Handle(line)) + '\n';
    std::fwrite(answer.constData(), 1, static_cast<std::size_t>(answer.size()), stdout);
    std::fflush(stdout);
  }
  input_.setEnabled(true);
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
    if (!QTest::qWaitForWindowExposed(window.get(), limitMs_)) {
      return "err the window was not shown within " + QByteArray::number(limitMs_) + " ms";
    }
    windows_[++last_] = std::move(window);
    return "ok " + QByteArray::number(last_);
  }
  if (verb == "createmany") {
    // Small windows, so that thousands of them cost the helper and the compositor little.
    const int count = words.value(1).toInt();
    if (count <= 0) return "err no count";
    std::vector<QWidget*> made;
    for (int i = 0; i < count; ++i) {
      auto window = std::make_unique<QWidget>();
      window->setWindowTitle(title(2) + QString::number(last_ + 1));
      window->resize(40, 30);
      window->show();
      made.push_back(window.get());
      windows_[++last_] = std::move(window);
    }
    const bool shown = QTest::qWaitFor(
        [&] {
          return std::all_of(made.begin(), made.end(),
                             [](QWidget* window) { return window->windowHandle()->isExposed(); });
        },
        limitMs_);
    if (!shown)
      return "err the windows were not shown within " + QByteArray::number(limitMs_) + " ms";
    return "ok " + QByteArray::number(last_ - count + 1) + ' ' + QByteArray::number(last_);
  }
  if (verb == "pid") return "ok " + QByteArray::number(QCoreApplication::applicationPid());
  if (verb == "sync") {
    // Whatever the compositor sent (a configure among it) is handled and answered, and the
    // compositor has handled the answers.
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    return "ok";
  }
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
