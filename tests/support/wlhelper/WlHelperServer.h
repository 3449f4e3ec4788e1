#pragma once
// The command loop of quandrel-wlhelper: one line in, one answer out, each toplevel a plain
// widget window under the number the helper gave it. No command takes longer than the limit the
// helper was given: the test that waits for the answer waits longer.

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>
#include <map>
#include <memory>

class WlHelperServer : public QObject {
  Q_OBJECT

 public:
  explicit WlHelperServer(int limitMs);

 private:
  void Readable();
  QByteArray Handle(const QByteArray& line);

  int limitMs_;
  QSocketNotifier input_;
  QByteArray buffer_;
  std::map<int, std::unique_ptr<QWidget>> windows_;
  int last_ = 0;
};
