#pragma once

#include <QApplication>

// The application object. Qt does not carry exceptions through its event loop, so an exception
// that no handler caught is stopped where events are dispatched and shown in the exception box;
// the program then goes on.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
  static void HandleException();
};
