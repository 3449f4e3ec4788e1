#include <memory>

#include "components/TApplication.h"
#include "testhide/TForm1.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  // The title names the program's class and its message boxes; the main window keeps its own
  // caption, so Qt's application display name is left alone.
  TApplication::setApplicationName(QStringLiteral("Quandrel"));
  auto form = std::make_unique<TForm1>();
  form->show();
  const int code = TApplication::exec();
  form.reset();
  return code;
}
