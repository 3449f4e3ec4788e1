#pragma once
// Reads commands from stdin, one a line, and answers each with one line on stdout ("ok ..." or
// "err ...") only once the X server has processed what the command asked for.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "HelperCommand.h"
#include "RawWindows.h"

class QWidget;

class HelperServer : public QObject {
  Q_OBJECT

 public:
  HelperServer();
  ~HelperServer() override;

  bool Ready() const { return windows_.Connected(); }

 private:
  void ReadInput();
  QByteArray Handle(const HelperCommand& command);
  QByteArray Create(const HelperCommand& command);
  QByteArray CreateMany(const HelperCommand& command);
  QByteArray CreateQt(const HelperCommand& command);
  QByteArray Rename(const HelperCommand& command);
  QByteArray Destroy(const HelperCommand& command);
  // "ok" plus `detail` once everything sent has been processed, else the X error met.
  QByteArray Synced(const QByteArray& detail = {});
  void SyncQt();

  RawWindows windows_;
  std::unique_ptr<QSocketNotifier> input_;
  std::unique_ptr<QSocketNotifier> xEvents_;
  QByteArray pending_;
  QHash<quint32, QWidget*> qtWindows_;
};
