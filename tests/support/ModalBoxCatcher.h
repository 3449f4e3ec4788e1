#pragma once
// Watches for the program's modal boxes from before the action that opens them, until a deadline:
// each box found is read and then dismissed by pressing its "OK" button, as a user would. An
// action that opens no box leaves the catcher empty, so a test can check for that too.

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ModalBoxCatcher {
 public:
  struct Box {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool okPressed = false;  // false: the box had no "OK" button and was closed instead
  };

  explicit ModalBoxCatcher(int deadlineMs = 20000);

  int Count() const { return static_cast<int>(boxes_.size()); }
  const QList<Box>& Boxes() const { return boxes_; }
  // The texts of the boxes seen, in order; for messages in failed comparisons.
  QStringList Texts() const;
  // Waits (processing events) until count boxes have been seen or the deadline passed.
  bool WaitForBoxes(int count) const;

 private:
  void Poll();

  int deadlineMs_;
  QElapsedTimer clock_;
  QTimer timer_;
  // Guarded: the next box may well be built at the address of the last one.
  QPointer<QMessageBox> last_;
  QList<Box> boxes_;
};
