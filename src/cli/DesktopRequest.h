#pragma once
// What the command line asks of the desktop without opening the window: list its windows, act on
// one, or bring back those left off the screen. Taken out of the arguments before the rest goes
// to the option parser, because the operands of --move may be negative numbers, which a parser
// would take for options.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class DesktopRequest {
 public:
  enum class Action { kNone, kList, kShow, kMinimize, kClose, kMove, kRescue };

  // Removes the request's options and their operands from arguments (arguments[0], the program,
  // is left alone); what remains is for the parser. A wrong request has an Error().
  static DesktopRequest Take(QStringList& arguments);

  Action Which() const { return action_; }
  bool Json() const { return json_; }
  // The window named; for --rescue, nullopt means every window.
  std::optional<std::uint32_t> Window() const { return window_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  // Empty when the request is well formed.
  const QString& Error() const { return error_; }

  // A window handle as a script gives it: decimal as the list prints it, or hexadecimal after
  // 0x as X tools print it; nullopt for anything else and for 0, which names no window.
  static std::optional<std::uint32_t> ParseHandle(const QString& text);
  // A coordinate: an optional sign and decimal digits, within the signed 32-bit range.
  static std::optional<int> ParseCoordinate(const QString& text);

 private:
  Action action_ = Action::kNone;
  bool json_ = false;
  std::optional<std::uint32_t> window_;
  int x_ = 0;
  int y_ = 0;
  QString error_;
};
