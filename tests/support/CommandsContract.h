#pragma once
// The one contract of the form's commands, written once and run on every desktop: Get Windows
// lists a window of another program; Show, Minimize, Close and Move, as the user drives the form,
// on a listed window and on one closed before. What each desktop does with each command is its
// table (TestDesktop::Table): a command a desktop cannot do is a row of the refusal it must give
// there. Each desktop's program makes its TestDesktop and runs this on it.

#include <QObject>
#include <QPoint>
#include <QString>

#include "FormCommands.h"
#include "ShownForm.h"
#include "TestDesktop.h"

class ModalBoxCatcher;

class CommandsContract : public QObject {
  Q_OBJECT

 public:
  // How the user gives the command: its button, or the grid's popup menu (Show and Close).
  enum class Via { kButton, kPopup };
  Q_ENUM(Via)

  explicit CommandsContract(TestDesktop& desktop);

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void getWindowsListsTheWindow();
  void commandOnAListedWindow_data();
  void commandOnAListedWindow();
  void commandOnAClosedWindow_data();
  void commandOnAClosedWindow();

 private:
  // Rebuilds the list until the title is there (the desktop lists a window once it has taken it
  // in), and selects its row; whether it came.
  [[nodiscard]] bool Select(const QString& title);
  // Gives the command on the selected row; false when the popup menu or its item did not come.
  [[nodiscard]] bool Run(Via via, FormCommand command, const QPoint& to);
  // The boxes the command showed are the outcome's.
  void CheckBoxes(const ModalBoxCatcher& boxes, const TestDesktop::Outcome& outcome);
  // No request went to any window since the mark, where the desktop has a witness of them.
  void CheckNoWindowRequests(qint64 mark);
  // Shows the window through the form and waits until it is active: the desktop has then
  // carried out every command given before.
  [[nodiscard]] bool Barrier(const QString& title, int window);

  TestDesktop& desktop_;
  ShownForm shown_;
};
