#pragma once
// Watches for the program's modal boxes from before the action that opens them: each new box is
// read, handed to the test's check if one is given, and dismissed as a user would, by pressing
// its "OK" button or by pressing a given key on it. It watches for as long as it lives: a box
// that comes late must still be dismissed, or the test would hang in the box's loop. An action
// that opens no box leaves the catcher empty, so a test can check for that too.

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class ModalBoxCatcher {
 public:
  struct Box {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // false: the box was dismissed by the key, or had no "OK" button and was closed instead
    bool okPressed = false;
  };
  using Check = std::function<void(QMessageBox*)>;

  // Presses "OK" on each box seen, for as long as the catcher lives.
  ModalBoxCatcher();
  // Presses key on each box seen, for as long as the catcher lives.
  explicit ModalBoxCatcher(Qt::Key key, Check check = nullptr);

  int Count() const { return static_cast<int>(boxes_.size()); }
  const QList<Box>& Boxes() const { return boxes_; }
  // The texts and captions of the boxes seen, in order.
  QStringList Texts() const;
  QStringList Captions() const;
  // Waits (processing events) until count boxes have been seen, for at most the tests' deadline.
  bool WaitForBoxes(int count) const;

 private:
  void StartPolling();
  void Poll();

  std::optional<Qt::Key> key_;
  Check check_;
  QTimer timer_;
  // Guarded: the next box may well be built at the address of the last one.
  QPointer<QMessageBox> last_;
  QList<Box> boxes_;
};
