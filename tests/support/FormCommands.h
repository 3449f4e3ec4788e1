#pragma once
// The main form driven as a user drives it, for the tests of every desktop: its commands pressed
// with the mouse, and its rows found by their titles.

#include <QMetaType>
#include <QPoint>
#include <QString>

class TForm1;

enum class FormCommand { Show, Minimize, Close, Move };
Q_DECLARE_METATYPE(FormCommand)

class FormCommands {
 public:
  // Clicks the command's button; a Move types the point into X and Y first.
  static void Run(TForm1& form, FormCommand command, const QPoint& to = QPoint(10, 20));
  // The row whose title column holds the text; -1 when none does.
  static int RowTitled(const TForm1& form, const QString& title);
};
