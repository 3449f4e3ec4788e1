/*
 * Turns a protocol line into verb, arguments and options in one pass over its words, then reads
 * the options back as text, number or flag, with the caller's fallback when a key is absent.
 */
#include "HelperCommand.h"

HelperCommand HelperCommand::Parse(const QByteArray& line) {
  HelperCommand command;
  const QList<QByteArray> words = line.trimmed().split(' ');
  for (const QByteArray& word : words) {
    if (word.isEmpty()) continue;
    if (command.verb.isEmpty()) {
      command.verb = word;
      continue;
    }
    // The first equals sign splits the word, so net=a%20b=c stores "a b=c" under net.
    const qsizetype equals = word.indexOf('=');
    if (equals < 0) {
      command.arguments.append(word);
    } else {
      command.options.insert(word.left(equals),
                             QByteArray::fromPercentEncoding(word.mid(equals + 1)));
    }
  }
  return command;
}

QByteArray HelperCommand::Option(const QByteArray& key, const QByteArray& fallback) const {
  return options.value(key, fallback);
}

int HelperCommand::IntOption(const QByteArray& key, int fallback) const {
  bool ok = false;
  const int value = options.value(key).toInt(&ok);
  return ok ? value : fallback;
}

bool HelperCommand::FlagOption(const QByteArray& key, bool fallback) const {
  if (!options.contains(key)) return fallback;
  return options.value(key) != "0";
}

quint32 HelperCommand::WindowArgument() const {
  if (arguments.isEmpty()) return 0;
  bool ok = false;
  // Base 0 takes decimal and 0x-prefixed hex alike: 0x1f gives 31.
  const quint32 id = arguments.first().toUInt(&ok, 0);
  return ok ? id : 0;
}
