#pragma once
// One line of the helper's protocol: a verb, positional arguments and key=value options whose
// values are percent-encoded so that titles may hold spaces and any byte.

#include <QByteArray>
#include <QHash>
#include <QList>

class HelperCommand {
 public:
  static HelperCommand Parse(const QByteArray& line);

  QByteArray verb;
  QList<QByteArray> arguments;
  QHash<QByteArray, QByteArray> options;  // values decoded

  bool Has(const QByteArray& key) const { return options.contains(key); }
  QByteArray Option(const QByteArray& key, const QByteArray& fallback = {}) const;
  int IntOption(const QByteArray& key, int fallback) const;
  bool FlagOption(const QByteArray& key, bool fallback) const;
  // The first positional argument as a window id; 0 when missing or not a number.
  quint32 WindowArgument() const;
};
