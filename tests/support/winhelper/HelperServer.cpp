/*
 * Serves text commands from the Qt event loop: input is gathered into lines, each is parsed and
 * handled, and its reply goes out under the tag the line came with. Windows are of two kinds, raw
 * ones made through windows_ and Qt widgets kept in qtWindows_ by their window id. Work done
 * through Qt has to pass through SyncQt and then Synced before it is answered, while raw work
 * needs Synced alone. Rename and destroy look among the widgets first and treat any other id as a
 * raw window.
 */
#include "HelperServer.h"

#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "HelperTag.h"

namespace {
void Answer(const QByteArray& line) {
  const QByteArray out = line + '\n';
  qsizetype written = 0;
  // A write may take just part of the line, so it goes on from where the last one stopped. An
  // error ends the loop with the rest unsent.
  while (written < out.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, out.constData() + written,
                              static_cast<std::size_t>(out.size() - written));
    if (n <= 0) return;
    written += n;
  }
}

RawWindowOptions OptionsFrom(const HelperCommand& command) {
  RawWindowOptions options;
  // Presence of the key decides, not its value: without it the field keeps its default, and an
  // empty value is still passed on.
  if (command.Has("net")) options.netWmName = command.Option("net");
  if (command.Has("wm")) options.wmName = command.Option("wm");
  options.wmNameType = command.Option("wmtype", "STRING");
  options.mapped = command.FlagOption("map", true);
  options.overrideRedirect = command.FlagOption("override", false);
  options.x = command.IntOption("x", options.x);
  options.y = command.IntOption("y", options.y);
  options.width = command.IntOption("w", options.width);
  options.height = command.IntOption("h", options.height);
  options.staticGravity = command.Option("gravity") == "static";
  options.setPid = command.FlagOption("pid", true);
  options.minimizable = command.FlagOption("minimizable", true);
  return options;
}
}  // namespace

HelperServer::HelperServer() {
  // Without a connection no notifier is made, so no command is read; Ready tells the caller.
  if (!windows_.Connected()) return;
  input_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  connect(input_.get(), &QSocketNotifier::activated, this, &HelperServer::ReadInput);
  xEvents_ = std::make_unique<QSocketNotifier>(windows_.FileDescriptor(), QSocketNotifier::Read);
  connect(xEvents_.get(), &QSocketNotifier::activated, this, [this] { windows_.DrainEvents(); });
}

HelperServer::~HelperServer() {
  // The widgets have no parent, so this table owns them. Destroy takes its entry out first, which
  // keeps a widget from being deleted twice.
  qDeleteAll(qtWindows_);
}

void HelperServer::ReadInput() {
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    // The test that started us has gone: so do we, with our windows.
    QCoreApplication::quit();
    // A closed input stays readable, so the notifier would keep firing until the loop ends.
    input_->setEnabled(false);
    return;
  }
  // One read may hold several lines or end inside one. After "sync\ncre" the sync is answered and
  // "cre" waits here for its remainder.
  pending_.append(buffer, n);
  qsizetype end = 0;
  while ((end = pending_.indexOf('\n')) >= 0) {
    QByteArray line;
    const QByteArray tag = HelperTag::Split(pending_.left(end).trimmed(), line);
    // Removed before the command runs, because SyncQt processes events and may enter ReadInput
    // again, which must not find the same line.
    pending_.remove(0, end + 1);
    const HelperCommand command = HelperCommand::Parse(line);
    if (command.verb.isEmpty()) continue;
    Answer(HelperTag::Answer(tag, Handle(command)));
    // Quitting comes after the answer is written; lines still pending are dropped.
    if (command.verb == "quit") {
      QCoreApplication::quit();
      return;
    }
  }
}

QByteArray HelperServer::Handle(const HelperCommand& command) {
  const QByteArray& verb = command.verb;
  if (verb == "create") return Create(command);
  if (verb == "count") return CreateMany(command);
  if (verb == "qt") return CreateQt(command);
  if (verb == "rename") return Rename(command);
  if (verb == "destroy") return Destroy(command);
  if (verb == "pid") return "ok " + QByteArray::number(::getpid());
  if (verb == "forge-client-list") {
    windows_.ForgeClientList(static_cast<std::uint32_t>(command.IntOption("count", 0)));
    return Synced();
  }
  if (verb == "clipboard") {
    // Owned by this process, which hands the text to whoever pastes it while it runs.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(command.Option("text")));
    // The text was set through Qt, so Synced alone would not cover it.
    SyncQt();
    return Synced();
  }
  if (verb == "retain") {
    // The windows outlive this process, as a client that ended with RetainPermanent leaves them.
    windows_.RetainWindows();
    return Synced();
  }
  if (verb == "sync" || verb == "quit") {
    SyncQt();
    return Synced();
  }
  // The verbs from here on share one window check, so an unknown verb without a window is refused
  // here and one with a window at the end of the chain.
  const quint32 window = command.WindowArgument();
  if (window == 0) return "err unknown command or missing window: " + verb;
  if (verb == "map") {
    windows_.Map(window);
  } else if (verb == "unmap") {
    windows_.Withdraw(window);
  } else if (verb == "raise") {
    windows_.Raise(window);
  } else if (verb == "activate") {
    windows_.Activate(window);
  } else if (verb == "fill") {
    windows_.Fill(window, command.Option("property", "WM_NAME"),
                  command.Option("type", "COMPOUND_TEXT"), command.Option("pattern"),
                  static_cast<std::size_t>(command.IntOption("bytes", 0)));
  } else if (verb == "own" && command.Has("selection")) {
    windows_.Own(window, command.Option("selection"));
  } else {
    return "err unknown command: " + verb;
  }
  return Synced();
}

QByteArray HelperServer::Create(const HelperCommand& command) {
  const xcb_window_t window = windows_.Create(OptionsFrom(command));
  return Synced(QByteArray::number(window));
}

QByteArray HelperServer::CreateMany(const HelperCommand& command) {
  bool ok = false;
  // A missing argument reads as an empty one, which fails the conversion and is refused like zero
  // or a negative count.
  const int count = command.arguments.value(0).toInt(&ok);
  if (!ok || count <= 0) return "err count needs a positive number";
  RawWindowOptions options = OptionsFrom(command);
  const QByteArray prefix = command.Option("prefix", "Window ");
  QByteArray ids;
  for (int i = 0; i < count; ++i) {
    options.netWmName = prefix + QByteArray::number(i);
    // Spreads the windows, wrapping round so that x stays within 20 to 619 and y within 20 to 419.
    // Window 90 lands at x 50 (630 wraps to 30) and y 70 (450 wraps to 50). Any title or position
    // given in the command is replaced.
    options.x = 20 + (i * 7) % 600;
    options.y = 20 + (i * 5) % 400;
    const xcb_window_t window = windows_.Create(options);
    ids += (i == 0 ? "" : " ") + QByteArray::number(window);
  }
  // One sync covers the whole batch; an X error replaces all the ids in the reply.
  return Synced(ids);
}

QByteArray HelperServer::CreateQt(const HelperCommand& command) {
  auto* widget = new QWidget;
  widget->setWindowTitle(QString::fromUtf8(command.Option("title")));
  // setGeometry places the client area, which Qt declares with Static gravity.
  widget->setGeometry(command.IntOption("x", 100), command.IntOption("y", 100),
                      command.IntOption("w", 240), command.IntOption("h", 160));
  widget->show();
  // Asking for the id makes Qt create the native window if it has none yet.
  const auto id = static_cast<quint32>(widget->winId());
  qtWindows_.insert(id, widget);
  SyncQt();
  return Synced(QByteArray::number(id));
}

QByteArray HelperServer::Rename(const HelperCommand& command) {
  const quint32 window = command.WindowArgument();
  if (window == 0) return "err rename needs a window";
  // A widget takes its title from "net" alone: "wm" is ignored, and without "net" the title
  // becomes empty.
  if (QWidget* widget = qtWindows_.value(window)) {
    widget->setWindowTitle(QString::fromUtf8(command.Option("net")));
    SyncQt();
    return Synced();
  }
  if (command.Has("net")) windows_.SetNetWmName(window, command.Option("net"));
  if (command.Has("wm"))
    windows_.SetWmName(window, command.Option("wm"), command.Option("wmtype", "STRING"));
  return Synced();
}

QByteArray HelperServer::Destroy(const HelperCommand& command) {
  const quint32 window = command.WindowArgument();
  if (window == 0) return "err destroy needs a window";
  // Taking the entry out passes ownership here, so the delete is this method's to do.
  if (QWidget* widget = qtWindows_.take(window)) {
    delete widget;
    SyncQt();
    return Synced();
  }
  windows_.Destroy(window);
  return Synced();
}

QByteArray HelperServer::Synced(const QByteArray& detail) {
  const QString error = windows_.Sync();
  if (!error.isEmpty()) return "err " + error.toUtf8();
  return detail.isEmpty() ? QByteArray("ok") : "ok " + detail;
}

void HelperServer::SyncQt() {
  // Qt sends its requests from the event loop; let it, then make its connection round-trip.
  QCoreApplication::processEvents();
  // Null when Qt does not run on X11, and then there is no round trip to make.
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_connection_t* connection = x11->connection();
    // The reply's content does not matter. The server handles a connection's requests in order, so
    // its arrival shows that the earlier ones were processed. The caller has to free it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
}
