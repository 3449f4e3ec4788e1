// The peer of the start-up benchmark: the least a Qt program showing a table of windows does
// before its first paint. A window of the form's designed size with a row of buttons and an empty
// three-column table, shown at once; no settings, no placement, no listing. Run by
// bench_StartupBench, which times it beside the program itself.

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare table window"));
  auto* layout = new QVBoxLayout(&window);
  auto* buttons = new QHBoxLayout;
  for (const char* text : {"&Get Windows", "Show", "Minimize", "E&xit"}) {
    buttons->addWidget(new QPushButton(QString::fromLatin1(text)));
  }
  layout->addLayout(buttons);
  auto* table = new QTableWidget(0, 3);
  table->setHorizontalHeaderLabels(
      {QStringLiteral("Window"), QStringLiteral("Handle"), QStringLiteral("Program")});
  table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table);
  window.resize(587, 332);
  window.show();
  return QApplication::exec();
}
