#pragma once
// The tag before each command line a test sends its helper, which the helper puts back before
// its answer: "#12 create ..." is answered "#12 ok 3". A test that gave up on a command can then
// tell that command's late answer from the answer to the one it waits for now. Header-only, as
// the helpers are programs of their own that link nothing of the test side.

#include <QByteArray>

class HelperTag {
 public:
  // The tag of the n-th command.
  static QByteArray Of(quint64 n) { return '#' + QByteArray::number(n); }

  // Splits "#12 rest" into "#12" and "rest"; a line without a tag has an empty one.
  static QByteArray Split(const QByteArray& line, QByteArray& rest) {
    const qsizetype space = line.indexOf(' ');
    const QByteArray first = space < 0 ? line : line.left(space);
    bool number = false;
    if (first.startsWith('#')) first.mid(1).toULongLong(&number);
    if (!number) {
      rest = line;
      return {};
    }
    rest = space < 0 ? QByteArray() : line.mid(space + 1);
    return first;
  }

  // The answer as it goes back: behind the command's tag, when it had one.
  static QByteArray Answer(const QByteArray& tag, const QByteArray& answer) {
    return tag.isEmpty() ? answer : tag + ' ' + answer;
  }
};
