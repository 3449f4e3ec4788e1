// The peer of the start-up benchmark: the least a Qt program showing a table of windows does
// before its first paint. A window of the form's designed size and place with a row of buttons and
// an empty three-column table, shown at once; no settings, no frame query, no listing. Run by
// bench_StartupBench, which times it beside the program itself.
//
// The place matters as much as the size: over a thousand mapped windows, a window opened on top of
// them waits some 100 ms longer from its map to its first paint than one opened beside them (the
// server answers its client late meanwhile), and openbox puts a window that asks for no place
// where it covers none. The program opens at its designed place on a first start, so the peer
// does too.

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
  // The form's designed outer place, frame included, as the program asks for it on a first start.
  window.move(190, 121);
  window.show();
  return QApplication::exec();
}
