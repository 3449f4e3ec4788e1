#pragma once

#include <QBasicTimer>
#include <QMargins>
#include <QMessageBox>

// A message box whose frame comes up centred on the primary screen. The box takes its final
// size only as it is shown (its text is laid out then), so it is placed from that moment on, on
// the frame the window manager draws around the program's windows.
class CentredBox : public QMessageBox {
  Q_OBJECT

 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void Centre();
  void CheckOwnFrame();

  bool placed_ = false;  // shown, and so kept centred
  QMargins ownFrame_;    // its own frame as last centred for; null until it is known
  QBasicTimer frameCheck_;
  int frameChecksLeft_ = 0;
};
