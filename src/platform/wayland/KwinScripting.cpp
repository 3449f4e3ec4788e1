#include "platform/wayland/KwinScripting.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");

// KWin 5.27 lists its windows with clientList(), 6.x with windowList(); either names a window by
// its internalId, the uuid the window protocol gives, braces and all. The script unloads itself
// once it has run: KWin reads and runs a loaded script after the call that started it returned.
constexpr char kScript[] = R"(var wanted = "%1".replace(/[{}]/g, "");
var all = typeof workspace.windowList === "function" ? workspace.windowList()
                                                      : workspace.clientList();
for (var i = 0; i < all.length; ++i) {
  if (String(all[i].internalId).replace(/[{}]/g, "") === wanted) {
    all[i].frameGeometry = {x: %2, y: %3, width: %4, height: %5};
    break;
  }
}
callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "%6");
)";

QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

}  // namespace

KwinScripting::KwinScripting()
    : name_(QStringLiteral("quandrel-move-%1").arg(static_cast<qint64>(::getpid()))) {}

KwinScripting::~KwinScripting() {
  RemoveScript();
}

void KwinScripting::RemoveScript() {
  if (!script_.isEmpty()) QFile::remove(script_);
  script_.clear();
}

bool KwinScripting::MoveFrame(const std::string& uuid, int left, int top, int width, int height) {
  // The uuid comes from the compositor and goes into the script's text: only a uuid may.
  static const QRegularExpression kUuid(QStringLiteral(
      "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
  const QString id = QString::fromStdString(uuid);
  if (!kUuid.match(id).hasMatch() || width <= 0 || height <= 0) return false;
  if (!QDBusConnection::sessionBus().isConnected()) return false;
  RemoveScript();
  if (!directory_) {
    directory_ = std::make_unique<QTemporaryDir>();
    if (!directory_->isValid()) {
      directory_.reset();
      return false;
    }
  }
  script_ = directory_->filePath(QStringLiteral("move.js"));
  QFile file(script_);
  const QByteArray text = QString::fromLatin1(kScript)
                              .arg(id)
                              .arg(left)
                              .arg(top)
                              .arg(width)
                              .arg(height)
                              .arg(name_)
                              .toUtf8();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
    return false;
  }
  file.close();
  // A script of the same name still loaded (its run never came) would make the load fail.
  Call(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {name_});
  const QDBusReply<int> loaded =
      Call(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"), {script_, name_});
  if (!loaded.isValid() || loaded.value() < 0) return false;
  // KWin 6 puts the script under /Scripting, 5.27 at the root.
  const QString number = QString::number(loaded.value());
  for (const QString& path :
       {QStringLiteral("/Scripting/Script") + number, QStringLiteral("/") + number}) {
    if (Call(path, kScriptInterface, QStringLiteral("run")).type() == QDBusMessage::ReplyMessage) {
      return true;
    }
  }
  Call(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {name_});
  return false;
}
