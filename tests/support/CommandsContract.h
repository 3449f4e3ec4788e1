#pragma once
// The one contract of the form's commands, written once and run on every desktop: Get Windows
// lists a window of another program; Show, Minimize, Close and Move, as the user drives the form,
// on a listed window and on one closed before. What each desktop does with each command is its
// table (TestDesktop::Table): a command a desktop cannot do is a row of the refusal it must give
// there. Each desktop's program makes its TestDesktop and runs this on it. Where the desktop has a
// real program to run, the same rows go through its command line too (`Quandrel --show ID`...,
// the handle from `Quandrel --list --json`), each to the exit status the table's row comes to.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "FormCommands.h"
#include "QuandrelRun.h"
#include "ShownForm.h"
#include "TestDesktop.h"

class ModalBoxCatcher;

class CommandsContract : public QObject {
  Q_OBJECT

 public:
  // How the user gives the command: its button, the grid's popup menu (Show and Close), or the
  // program's command line in a process of its own.
  enum class Via { kButton, kPopup, kCommandLine };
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
  // The program run to its end from the command line on the desktop.
  QuandrelRun CommandLine(const QStringList& arguments) const;
  // The handle one `--list --json` run gives the window titled so (0 when it lists none), and
  // into *highest the highest handle it gives any window.
  quint32 ListedHandle(const QString& title, quint32* highest = nullptr) const;
  // The command's own run on the window of the handle.
  QuandrelRun RunCommandLine(FormCommand command, quint32 handle, const QPoint& to) const;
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
