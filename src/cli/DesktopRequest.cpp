#include "cli/DesktopRequest.h"

#include <limits>

namespace {

// The option's name without its dashes: the program reads single-dash words as long options,
// as the toolkit does, so -list is --list.
QString Name(const QString& argument) {
  if (argument.startsWith(QLatin1String("--"))) return argument.mid(2);
  if (argument.startsWith(u'-')) return argument.mid(1);
  return {};
}

bool AllDigits(const QString& text, int base) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    const bool hex = base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
    if (!digit && !hex) return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint32_t> DesktopRequest::ParseHandle(const QString& text) {
  const bool hex = text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"));
  const QString digits = hex ? text.mid(2) : text;
  if (!AllDigits(digits, hex ? 16 : 10)) return std::nullopt;
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok, hex ? 16 : 10);
  if (!ok || value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<int> DesktopRequest::ParseCoordinate(const QString& text) {
  const bool signed_ = text.startsWith(u'-') || text.startsWith(u'+');
  if (!AllDigits(signed_ ? text.mid(1) : text, 10)) return std::nullopt;
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

DesktopRequest DesktopRequest::Take(QStringList& arguments) {
  DesktopRequest request;
  const auto set = [&request](Action action, const QString& option) {
    if (request.action_ != Action::kNone) {
      request.error_ = QStringLiteral(
                           "Only one of --list, --show, --minimize, --close, --move "
                           "and --rescue can be given; --%1 came after another.")
                           .arg(option);
      return false;
    }
    request.action_ = action;
    return true;
  };
  bool jsonGiven = false;
  QStringList rest;
  if (!arguments.isEmpty()) rest.append(arguments.first());
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString name = Name(arguments[i]);
    const auto operand = [&](const char* what) -> std::optional<QString> {
      if (i + 1 >= arguments.size()) {
        request.error_ = QStringLiteral("--%1 needs %2.").arg(name, QLatin1String(what));
        return std::nullopt;
      }
      return arguments[++i];
    };
    const auto handle = [&]() {
      const std::optional<QString> text = operand("a window handle");
      if (!text) return false;
      request.window_ = ParseHandle(*text);
      if (!request.window_) {
        request.error_ = QStringLiteral("'%1' is no window handle.").arg(*text);
        return false;
      }
      return true;
    };
    bool ok = true;
    if (name == QLatin1String("list")) {
      ok = set(Action::kList, name);
    } else if (name == QLatin1String("json")) {
      jsonGiven = true;
    } else if (name == QLatin1String("show")) {
      ok = set(Action::kShow, name) && handle();
    } else if (name == QLatin1String("minimize")) {
      ok = set(Action::kMinimize, name) && handle();
    } else if (name == QLatin1String("close")) {
      ok = set(Action::kClose, name) && handle();
    } else if (name == QLatin1String("move")) {
      ok = set(Action::kMove, name) && handle();
      for (int* coordinate : {&request.x_, &request.y_}) {
        if (!ok) break;
        const std::optional<QString> text = operand("a window handle, X and Y");
        const std::optional<int> value = text ? ParseCoordinate(*text) : std::nullopt;
        if (text && !value) {
          request.error_ = QStringLiteral("'%1' is no coordinate.").arg(*text);
        }
        ok = value.has_value();
        if (ok) *coordinate = *value;
      }
    } else if (name == QLatin1String("rescue")) {
      ok = set(Action::kRescue, name);
      // The window is optional: a handle right after it names one.
      if (ok && i + 1 < arguments.size() && Name(arguments[i + 1]).isEmpty() &&
          !arguments[i + 1].isEmpty()) {
        ok = handle();
      }
    } else {
      rest.append(arguments[i]);
    }
    if (!ok) {
      arguments = rest;
      return request;
    }
  }
  if (jsonGiven && request.action_ != Action::kList) {
    request.error_ = QStringLiteral("--json goes with --list.");
  }
  request.json_ = jsonGiven;
  arguments = rest;
  return request;
}
