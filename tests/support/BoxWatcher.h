#pragma once
// Watches for the program's modal boxes from before the action that opens them: each new box is
// handed to the check and then dismissed by pressing the given key on it, as a user would.

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class BoxWatcher {
 public:
  explicit BoxWatcher(Qt::Key key = Qt::Key_Return,
                      std::function<void(QMessageBox*)> check = nullptr);

  int Seen() const { return seen_; }
  // The texts and captions of the boxes seen, in order.
  const QStringList& Texts() const { return texts_; }
  const QStringList& Captions() const { return captions_; }
  // Waits (processing events) until count boxes have been seen.
  bool WaitForBoxes(int count, int timeoutMs = 5000) const;

 private:
  void Poll();

  Qt::Key key_;
  std::function<void(QMessageBox*)> check_;
  QTimer timer_;
  // Guarded: boxes made one after the other on the stack may share an address.
  QPointer<QMessageBox> last_;
  int seen_ = 0;
  QStringList texts_;
  QStringList captions_;
};
