#include "components/TApplication.h"

#include <exception>

#include "components/AccessibleFactory.h"
#include "components/MessageBoxes.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The components' own faces to assistive technologies, from the first widget on.
  AccessibleFactory::Install();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return false;
  }
}

// Call only from within a catch block: the bare throw needs a current exception, otherwise the
// program terminates.
void TApplication::HandleException() {
  try {
    throw;
  } catch (const std::exception& error) {
    MessageBoxes::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    MessageBoxes::ShowException(QString());
  }
}
