/*
 * Asks the X server about windows by running xprop through a Unix shell and reading its answer
 * from a file in a temporary folder. The constructor finds that folder's Unix path and makes a
 * first query, which settles whether the witness is ready. The queries then go through Xprop,
 * which waits for the answer file, and their text is parsed into window ids or a state number. A
 * query that gets no answer yields 0, an empty list, false or nullopt.
 */
#include "XWitness.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "Wait.h"

namespace {

using UnixFileName = char*(CDECL*)(LPCWSTR);

// The Unix path of a Windows path; empty where Wine cannot tell it (or outside Wine).
QString UnixPathOf(const QString& windowsPath) {
  // Looked up at run time because only Wine's kernel32 has this function; linking to it would keep
  // the program from starting on Windows.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto convert = kernel != nullptr ? reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
                                               GetProcAddress(kernel, "wine_get_unix_file_name")))
                                         : nullptr;
  if (convert == nullptr) return {};
  const std::wstring wide = QDir::toNativeSeparators(windowsPath).toStdWString();
  char* unix = convert(wide.c_str());
  if (unix == nullptr) return {};
  const QString path = QString::fromLocal8Bit(unix);
  // Wine allocates the returned string on the process heap, so it is freed here, after QString has
  // copied it.
  HeapFree(GetProcessHeap(), 0, unix);
  return path;
}

quint32 ParseWindow(const QByteArray& text) {
  bool ok = false;
  const quint32 id = text.trimmed().toUInt(&ok, 16);
  return ok ? id : 0;
}

// The ids after "window id # " on the property's line.
std::vector<quint32> WindowsOf(const QByteArray& output, const QByteArray& property) {
  std::vector<quint32> ids;
  for (const QByteArray& line : output.split('\n')) {
    // The output also holds xprop's error text, so only a line that gives the property as a WINDOW
    // value is read.
    if (!line.startsWith(property + "(WINDOW)")) continue;
    const qsizetype mark = line.indexOf('#');
    if (mark < 0) return ids;
    for (const QByteArray& item : line.mid(mark + 1).split(',')) {
      // For "# 0x1a00003, 0x1c00003" each item is trimmed and loses its "0x" before the
      // hexadecimal parse. An id of 0, which also stands for unreadable text, is dropped.
      if (const quint32 id = ParseWindow(item.trimmed().mid(2)); id != 0) ids.push_back(id);
    }
  }
  return ids;
}

}  // namespace

XWitness::XWitness() {
  // One folder for the whole process, made by the first witness and removed at exit.
  static QTemporaryDir folder;
  if (!folder.isValid()) return;
  windowsFolder_ = folder.path();
  unixFolder_ = UnixPathOf(windowsFolder_);
  // Xprop builds its paths from both folder members, so they are set first; without a Unix path no
  // shell is started.
  ready_ = !unixFolder_.isEmpty() &&
           Xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).has_value();
}

// Wine's driver keeps the X id as a property of the window; a missing property reads as null and
// gives 0.
quint32 XWitness::XWindowOf(HWND window) {
  return static_cast<quint32>(
      reinterpret_cast<std::uintptr_t>(GetPropW(window, L"__wine_x11_whole_window")));
}

std::optional<QByteArray> XWitness::Xprop(const QStringList& arguments) {
  // A new name for each call, so that a late answer to a query that timed out is not read as the
  // answer to the next one.
  const QString name = QStringLiteral("xprop-%1").arg(++calls_);
  const QString unixOut = unixFolder_ + QLatin1Char('/') + name;
  const QString windowsOut = windowsFolder_ + QLatin1Char('/') + name;
  // Written whole, then renamed: the file appears only once xprop has ended.
  const QString script = QStringLiteral("/usr/bin/xprop %1 >'%2.part' 2>&1; mv '%2.part' '%2'")
                             .arg(arguments.join(QLatin1Char(' ')), unixOut);
  // The double quotes make the script one argument of sh -c, and the single quotes inside it guard
  // the paths. CreateProcessW may write to its command line, hence the modifiable string.
  std::wstring command = QStringLiteral("Z:\\bin\\sh -c \"%1\"").arg(script).toStdWString();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &started) == FALSE) {
    return std::nullopt;
  }
  // Wine gives a Unix program no handles of its own to close.
  if (started.hProcess != nullptr && started.hProcess != INVALID_HANDLE_VALUE) {
    CloseHandle(started.hProcess);
  }
  if (started.hThread != nullptr && started.hThread != INVALID_HANDLE_VALUE) {
    CloseHandle(started.hThread);
  }
  if (!WaitFor([&] { return QFile::exists(windowsOut); }, DeadlineMs())) return std::nullopt;
  QFile file(windowsOut);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray output = file.readAll();
  file.close();
  file.remove();
  return output;
}

quint32 XWitness::ActiveWindow() {
  const auto output = Xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
  if (!output) return 0;
  const std::vector<quint32> ids = WindowsOf(*output, "_NET_ACTIVE_WINDOW");
  return ids.empty() ? 0 : ids.front();
}

std::vector<quint32> XWitness::StackingTopFirst() {
  const auto output = Xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  if (!output) return {};
  // The property lists the bottom first.
  std::vector<quint32> ids = WindowsOf(*output, "_NET_CLIENT_LIST_STACKING");
  std::reverse(ids.begin(), ids.end());
  return ids;
}

// An earlier place in the list is higher: with the order 5, 3, window 5 is above 3. False can also
// mean that one of them is not listed.
bool XWitness::StackedAbove(quint32 a, quint32 b) {
  const std::vector<quint32> order = StackingTopFirst();
  const auto ia = std::find(order.begin(), order.end(), a);
  const auto ib = std::find(order.begin(), order.end(), b);
  return ia != order.end() && ib != order.end() && ia < ib;
}

std::optional<int> XWitness::WmState(quint32 window) {
  const auto output = Xprop({QStringLiteral("-id"), QStringLiteral("0x%1").arg(window, 0, 16),
                             QStringLiteral("WM_STATE")});
  if (!output) return std::nullopt;
  // Error text or a window without the property does not match and gives nullopt; "window state:
  // Iconic" gives 3.
  static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
  const QRegularExpressionMatch match = state.match(QString::fromLatin1(*output));
  if (!match.hasMatch()) return std::nullopt;
  const QString name = match.captured(1);
  if (name == QLatin1String("Normal")) return 1;
  if (name == QLatin1String("Iconic")) return 3;
  if (name == QLatin1String("Withdrawn")) return 0;
  return std::nullopt;
}
