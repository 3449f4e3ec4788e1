#pragma once

#include <QMargins>
#include <QMessageBox>

// A message box that comes up with its frame centred on the primary screen. The box takes its
// final size only as it is shown (its text is laid out then), so the place is worked out at that
// moment, from the final size and the frame the window manager draws around the program's
// windows. When the box's own frame turns out to differ from that, it is centred again on it.
class CentredBox : public QMessageBox {
  Q_OBJECT

 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Centre(const QMargins& frame);

  QMargins assumedFrame_;
  bool frameSeen_ = false;
};
