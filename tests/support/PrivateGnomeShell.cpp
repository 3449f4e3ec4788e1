#include "PrivateGnomeShell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <functional>
#include <vector>

#include "ChildProcess.h"
#include "Wait.h"

namespace {

constexpr char kSocket[] = "quandrel-gnome";
constexpr char kExtensionBusName[] = "io.github.quandrel.Windows";
constexpr int kStartMs = 60000;

bool WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

PrivateGnomeShell::PrivateGnomeShell(const QStringList& extensionPrograms)
    : PrivateDesktop(kSocket) {
  const QString root = dir_.path();
  const QString runtime = root + QStringLiteral("/runtime");
  const QString data = root + QStringLiteral("/data");
  const QString config = root + QStringLiteral("/config");
  for (const QString& sub :
       {QStringLiteral("/home"), QStringLiteral("/runtime"), QStringLiteral("/data"),
        QStringLiteral("/config"), QStringLiteral("/cache"),
        QStringLiteral("/config/glib-2.0/settings")}) {
    QDir().mkpath(root + sub);
  }
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QByteArray enabled = "[]";
  if (!extensionPrograms.isEmpty()) {
    // The extension as the build installs it (the entry of the shell it was built for), with
    // the test's programs as the ones allowed to call.
    const QString uuid = QStringLiteral(QUANDREL_EXTENSION_UUID);
    const QString target = data + QStringLiteral("/gnome-shell/extensions/") + uuid;
    const QString source = QStringLiteral(QUANDREL_EXTENSION_BUILD_DIR) + QLatin1Char('/');
    QDir().mkpath(target);
    QFile in(source + QStringLiteral("metadata.json"));
    QJsonObject metadata;
    if (in.open(QIODevice::ReadOnly)) metadata = QJsonDocument::fromJson(in.readAll()).object();
    metadata.insert(QStringLiteral("quandrel-programs"),
                    QJsonArray::fromStringList(extensionPrograms));
    if (!metadata.contains(QStringLiteral("uuid")) ||
        !QFile::copy(source + QStringLiteral("extension.js"),
                     target + QStringLiteral("/extension.js")) ||
        !QFile::copy(source + QStringLiteral("windows.js"),
                     target + QStringLiteral("/windows.js")) ||
        !WriteFile(target + QStringLiteral("/metadata.json"), QJsonDocument(metadata).toJson())) {
      error_ = QStringLiteral("cannot install the extension");
      return;
    }
    enabled = "['" + uuid.toUtf8() + "']";
  }
  // Settings from a key file: the extension is enabled before the shell starts, which is the
  // only time the shell loads extensions.
  if (!WriteFile(config + QStringLiteral("/glib-2.0/settings/keyfile"),
                 "[org/gnome/shell]\nenabled-extensions=" + enabled + "\n")) {
    error_ = QStringLiteral("cannot write the settings");
    return;
  }
  if (!StartBus(systemBus_, root + QStringLiteral("/system-bus")) ||
      !StartBus(sessionBus_, root + QStringLiteral("/bus"))) {
    error_ = QStringLiteral("the buses did not start");
    return;
  }
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), BusAddress());
  environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + root + QStringLiteral("/system-bus"));
  environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
  desktop_.setProcessEnvironment(environment);
  desktop_.setProcessChannelMode(QProcess::MergedChannels);
  desktop_.setStandardOutputFile(root + QStringLiteral("/shell.log"));
  TieToTest(desktop_);
  desktop_.start(QStringLiteral("gnome-shell"),
                 {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                  QStringLiteral("--wayland-display"), QString::fromLatin1(kSocket),
                  QStringLiteral("--virtual-monitor"), QStringLiteral("1024x768")});
  if (!desktop_.waitForStarted(ScaledMs(kStartMs))) {
    error_ = QStringLiteral("gnome-shell did not start");
    return;
  }
  // What the tests need of the shell, each named for the message of a start that does not get
  // there: its Wayland socket, XWayland's display and the cookie its X clients show, and the name
  // they call on the bus (the extension's, or the shell's own without it). The bus connection is
  // made again at each look until it holds.
  const QString needed = extensionPrograms.isEmpty() ? QStringLiteral("org.gnome.Shell")
                                                     : QString::fromLatin1(kExtensionBusName);
  static const QRegularExpression kDisplay(QStringLiteral("Using public X11 display (:[0-9]+)"));
  const QString busName = root;
  bool connected = false;
  std::vector<StartNeed> needs = {
      {QStringLiteral("its Wayland socket"), [&] { return QFile::exists(WaylandDisplay()); }},
      {QStringLiteral("XWayland's display in its log"),
       [&] {
         QFile log(root + QStringLiteral("/shell.log"));
         if (!log.open(QIODevice::ReadOnly)) return false;
         const QRegularExpressionMatch match = kDisplay.match(QString::fromUtf8(log.readAll()));
         if (match.hasMatch()) xDisplay_ = match.captured(1);
         return match.hasMatch();
       }},
      {QStringLiteral("XWayland's cookie"), [&] { return !XCookie().isEmpty(); }},
      BusConnection(busName, connected),
      BusName(busName, connected, needed),
  };
  WaitForStart(needs, kStartMs, busName, QStringLiteral("gnome-shell"),
               root + QStringLiteral("/shell.log"));
}

QString PrivateGnomeShell::XCookie() const {
  const QStringList cookies =
      QDir(dir_.path() + QStringLiteral("/runtime"))
          .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
  return cookies.isEmpty() ? QString()
                           : dir_.path() + QStringLiteral("/runtime/") + cookies.first();
}

PrivateGnomeShell::~PrivateGnomeShell() {
  // The shell goes before the buses it uses.
  Stop(desktop_);
  Stop(systemBus_);
}

void PrivateGnomeShell::Enter() const {
  PrivateDesktop::Enter();
  // XWayland admits the clients that show mutter's cookie; the X clients this test starts do.
  const QString cookie = XCookie();
  if (!cookie.isEmpty()) qputenv("XAUTHORITY", cookie.toLocal8Bit());
}
