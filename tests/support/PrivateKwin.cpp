#include "PrivateKwin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <functional>
#include <vector>

#include "ChildProcess.h"
#include "Wait.h"

namespace {

constexpr char kSocket[] = "quandrel-kwin";
constexpr int kStartMs = 30000;

}  // namespace

PrivateKwin::PrivateKwin(bool permissionChecks, const QString& dataHome, const QSize& size,
                         const QString& scale)
    : PrivateDesktop(kSocket) {
  const QString runtime = dir_.path() + QStringLiteral("/runtime");
  const QString home = dir_.path() + QStringLiteral("/home");
  const QString bin = dir_.path() + QStringLiteral("/bin");
  const QString binary = bin + QStringLiteral("/kwin_wayland");
  const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  if (!dir_.isValid() || !QDir().mkdir(runtime) || !QDir().mkdir(home) || !QDir().mkdir(bin) ||
      !QFile::setPermissions(runtime, owner) ||
      !QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), binary) ||
      !QFile::setPermissions(binary, owner | QFile::ReadGroup | QFile::ExeGroup)) {
    error_ = QStringLiteral("cannot prepare KWin's directories and binary");
    return;
  }
  // KDE Frameworks 6 index only the applications a menu takes in, and KWin 6 finds a client's
  // desktop file in that index. Plasma's session brings its menu; a bare KWin has none, so this
  // one, as Plasma's does, takes in every application.
  const QString menus = home + QStringLiteral("/config/menus");
  QFile menu(menus + QStringLiteral("/applications.menu"));
  const QByteArray menuText =
      "<!DOCTYPE Menu>\n"
      "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
      "<Include><All/></Include></Menu>\n";
  if (!QDir().mkpath(menus) || !menu.open(QIODevice::WriteOnly) ||
      menu.write(menuText) != menuText.size()) {
    error_ = QStringLiteral("cannot write KWin's applications menu");
    return;
  }
  menu.close();
  // KWin 6 gives an output the scale its stored layout names, or, for one it has not stored,
  // the scale its physical size calls for: 1 for a virtual output, which has none. --scale then
  // only makes the output that many times larger. A stored layout for it keeps the scale asked
  // for; KWin 5.27 reads no such file and takes --scale as it is.
  if (!scale.isEmpty()) {
    QFile layout(home + QStringLiteral("/config/kwinoutputconfig.json"));
    const QByteArray layoutText =
        "[{\"name\": \"outputs\", \"data\": [{\"connectorName\": \"Virtual-0\", \"scale\": " +
        scale.toLatin1() +
        "}]},\n"
        " {\"name\": \"setups\", \"data\": [{\"lidClosed\": false, \"outputs\": [{\"enabled\": "
        "true, \"outputIndex\": 0, \"position\": {\"x\": 0, \"y\": 0}, \"priority\": 0}]}]}]\n";
    if (!layout.open(QIODevice::WriteOnly) || layout.write(layoutText) != layoutText.size()) {
      error_ = QStringLiteral("cannot write KWin's output layout");
      return;
    }
  }
  // XWayland's sockets live there; it makes no such directory itself.
  QDir().mkpath(QStringLiteral("/tmp/.X11-unix"));

  if (!StartBus(sessionBus_, dir_.path() + QStringLiteral("/bus"))) {
    error_ = QStringLiteral("the session bus did not start");
    return;
  }

  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"),
                     dataHome.isEmpty() ? home + QStringLiteral("/data") : dataHome);
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), BusAddress());
  environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
  if (!permissionChecks) {
    environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
  }
  const QString told = dir_.path() + QStringLiteral("/display");
  // KWin starts the one application it is given once XWayland is up: it tells the display.
  const QString tell = QStringLiteral("sh -c 'echo $DISPLAY >%1.new && mv %1.new %1'").arg(told);
  desktop_.setProcessEnvironment(environment);
  desktop_.setProcessChannelMode(QProcess::MergedChannels);
  desktop_.setStandardOutputFile(dir_.path() + QStringLiteral("/kwin.log"));
  TieToTest(desktop_);
  QStringList arguments{QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"),
                        QStringLiteral("--socket"),  QString::fromLatin1(kSocket),
                        QStringLiteral("--width"),   QString::number(size.width()),
                        QStringLiteral("--height"),  QString::number(size.height())};
  if (!scale.isEmpty()) arguments << QStringLiteral("--scale") << scale;
  arguments << QStringLiteral("--xwayland") << tell;
  desktop_.start(binary, arguments);
  if (!desktop_.waitForStarted(ScaledMs(kStartMs))) {
    error_ = QStringLiteral("kwin_wayland did not start");
    return;
  }
  // What the tests need of KWin, each named for the message of a start that does not get there:
  // its Wayland socket, the X display its XWayland client was told, and its name on the bus. The
  // bus connection is made again at each look until it holds: one made while the bus was not
  // yet taking connections would stay refused for the whole wait.
  const QString busName = dir_.path();
  bool connected = false;
  std::vector<StartNeed> needs = {
      {QStringLiteral("its Wayland socket"), [&] { return QFile::exists(WaylandDisplay()); }},
      {QStringLiteral("the X display of its XWayland"),
       [&] {
         QFile file(told);
         if (!file.open(QIODevice::ReadOnly)) return false;
         xDisplay_ = QString::fromLatin1(file.readAll()).trimmed();
         return !xDisplay_.isEmpty();
       }},
      BusConnection(busName, connected),
      BusName(busName, connected, QStringLiteral("org.kde.KWin")),
  };
  WaitForStart(needs, kStartMs, busName, QStringLiteral("kwin_wayland"),
               dir_.path() + QStringLiteral("/kwin.log"));
}
