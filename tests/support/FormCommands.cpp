#include "FormCommands.h"

#include <QtTest>

#include "testhide/TForm1.h"

void FormCommands::Run(TForm1& form, FormCommand command, const QPoint& to) {
  switch (command) {
    case FormCommand::Show:
      QTest::mouseClick(form.ShowButton, Qt::LeftButton);
      return;
    case FormCommand::Minimize:
      QTest::mouseClick(form.MinButton, Qt::LeftButton);
      return;
    case FormCommand::Close:
      QTest::mouseClick(form.CloseButton, Qt::LeftButton);
      return;
    case FormCommand::Move:
      form.Xpos->setText(QString::number(to.x()));
      form.YPos->setText(QString::number(to.y()));
      QTest::mouseClick(form.MoveButton, Qt::LeftButton);
      return;
  }
}

int FormCommands::RowTitled(const TForm1& form, const QString& title) {
  for (int row = 0; row < form.StringGrid1->RowCount(); ++row) {
    if (form.StringGrid1->Cells(0, row) == title) return row;
  }
  return -1;
}
