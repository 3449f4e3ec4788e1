#pragma once
// Starting a program under Wine for a test. Wine's process creation now and then fails outright
// on a loaded machine (QProcess reports FailedToStart, "Internal error", at once; seen for the
// window helper and for the save helper; the program is started the same way). The start is asked
// again a few times, each failure said, so that a test fails for what it checks, not for Wine's
// start.

#include <QProcess>
#include <QString>
#include <QStringList>

class HelperStart {
 public:
  // Started and running; false, with a warning for each try, when every try failed.
  static bool Start(QProcess& process, const QString& program, const QStringList& arguments);
};
