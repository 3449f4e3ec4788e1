#pragma once
// The command loop of quandrel-wlhelper: one line in, one answer out, each toplevel a plain
// widget window under the number the helper gave it.

#include <QObject>
#include <QSocketNotifier>
#include <QWidget>
#include <map>
#include <memory>

class WlHelperServer : public QObject {
  Q_OBJECT

 public:
  WlHelperServer();

 private:
  void Readable();
  QByteArray Handle(const QByteArray& line);

  QSocketNotifier input_;
  QByteArray buffer_;
  std::map<int, std::unique_ptr<QWidget>> windows_;
  int last_ = 0;
};
