/*
 * Moves a window's frame and reads the stacking order by having KWin run small scripts, driven
 * over the session bus. MoveFrame and StackingOrder each fill in a script template, and Run writes
 * the text to a file in a temporary directory, has KWin load it by path and starts it. A move
 * reports nothing back, while the stacking script calls KwinStackingReply's own connection, and
 * its JSON answer is parsed and sorted here. One deadline spans all the D-Bus calls of a run, each
 * call getting only the time that is left.
 */
#include "platform/wayland/kwin/KwinScripting.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/wayland/kwin/KwinStackingReply.h"

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kScriptingPath = QStringLiteral("/Scripting");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
// KWin answers from its own loop; one that has not answered in this time counts as failed.
constexpr int kMoveTimeoutMs = 5000;

// KWin 5.27 lists its windows with clientList(), 6.x with windowList(); either names a window by
// its internalId, the uuid the window protocol gives, braces and all. The script unloads itself
// once it has run: KWin reads and runs a loaded script after the call that started it returned.
constexpr char kMoveScript[] = R"(var wanted = "%1".replace(/[{}]/g, "");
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

// One row a window: its place in the stacking order (0 at the bottom), uuid, process id, caption
// and frame, sent back in one call whatever their number (a D-Bus message carries megabytes).
constexpr char kStackingScript[] = R"(var all = typeof workspace.windowList === "function"
    ? workspace.windowList() : workspace.clientList();
var rows = [];
for (var i = 0; i < all.length; ++i) {
  var w = all[i];
  var g = w.frameGeometry;
  rows.push([w.stackingOrder, String(w.internalId), w.pid, String(w.caption), g.x, g.y, g.width,
             g.height]);
}
callDBus("%1", "%2", "%3", "Order", "%4", JSON.stringify(rows));
callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "%5");
)";

// Milliseconds left, at least 1 and at most 2^30, so that the value fits an int. A passed deadline
// reports 0 and becomes 1, so a late call waits about a millisecond at most.
int Remaining(QDeadlineTimer deadline) {
  return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 1 << 30));
}

QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments, QDeadlineTimer deadline) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, Remaining(deadline));
}

// The unique bus name that owns KWin's service, the one sender the stacking answer is taken from.
QString KwinOwner(QDeadlineTimer deadline) {
  QDBusMessage message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
  message.setArguments({kService});
  // An error or a missing owner gives the empty string, which StackingOrder's check for a unique
  // name then turns away.
  const QDBusReply<QString> owner =
      QDBusConnection::sessionBus().call(message, QDBus::Block, Remaining(deadline));
  return owner.isValid() ? owner.value() : QString();
}

int Rounded(const QJsonValue& value) {
  return static_cast<int>(std::lround(value.toDouble()));
}

}  // namespace

// The process id keeps two running copies of the program from loading scripts under the same name.
KwinScripting::KwinScripting()
    : moveName_(QStringLiteral("quandrel-move-%1").arg(static_cast<qint64>(::getpid()))),
      stackingName_(QStringLiteral("quandrel-stacking-%1").arg(static_cast<qint64>(::getpid()))) {}

// Defined here, where KwinStackingReply is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
KwinScripting::~KwinScripting() = default;

// Makes the directory at its first use and keeps it for later runs; a failed attempt is discarded,
// so the next call tries again.
bool KwinScripting::Directory() {
  if (directory_) return true;
  directory_ = std::make_unique<QTemporaryDir>();
  if (directory_->isValid()) return true;
  directory_.reset();
  return false;
}

bool KwinScripting::Run(const QString& file, const QString& name, const QByteArray& text,
                        QDeadlineTimer deadline) {
  QFile script(file);
  if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      script.write(text) != text.size()) {
    return false;
  }
  // Closing flushes what QFile still buffers, so that KWin finds the whole text when it opens the
  // path.
  script.close();
  QDBusReply<int> loaded = Call(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"),
                                {file, name}, deadline);
  if (loaded.isValid() && loaded.value() < 0) {
    // A script of the same name still loaded (its run never came) makes the load fail.
    Call(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {name}, deadline);
    loaded = Call(kScriptingPath, kScriptingInterface, QStringLiteral("loadScript"), {file, name},
                  deadline);
  }
  if (!loaded.isValid() || loaded.value() < 0) return false;
  const QString number = QString::number(loaded.value());
  // One try for each place the script object may be: number 7 is looked for at /7 and, if that is
  // unknown, at /Scripting/Script7. The place that worked stays in scriptAtRoot_ for later runs;
  // when both are unknown the flag has flipped twice and stands as before.
  for (int tries = 0; tries < 2; ++tries) {
    const QString path =
        scriptAtRoot_ ? QStringLiteral("/") + number : QStringLiteral("/Scripting/Script") + number;
    const QDBusMessage ran = Call(path, kScriptInterface, QStringLiteral("run"), {}, deadline);
    if (ran.type() == QDBusMessage::ReplyMessage) return true;
    if (ran.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownObject") &&
        ran.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
      break;
    }
    scriptAtRoot_ = !scriptAtRoot_;
  }
  // A script that did not start cannot unload itself, and left loaded it would hold its name
  // against the next loadScript.
  Call(kScriptingPath, kScriptingInterface, QStringLiteral("unloadScript"), {name}, deadline);
  return false;
}

// True means that KWin accepted the run, not that a window moved: the script sends nothing back,
// so a uuid that matches no window also ends in true.
bool KwinScripting::MoveFrame(const std::string& uuid, int left, int top, int width, int height) {
  // The uuid comes from the compositor and goes into the script's text: only a uuid may.
  static const QRegularExpression kUuid(QStringLiteral(
      "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
  const QString id = QString::fromStdString(uuid);
  if (!kUuid.match(id).hasMatch() || width <= 0 || height <= 0) return false;
  if (!QDBusConnection::sessionBus().isConnected() || !Directory()) return false;
  // Each arg() fills the lowest marker left, so the calls must keep the order %1 to %6. For left
  // -5 and top 40 the script reads x: -5, y: 40.
  const QByteArray text = QString::fromLatin1(kMoveScript)
                              .arg(id)
                              .arg(left)
                              .arg(top)
                              .arg(width)
                              .arg(height)
                              .arg(moveName_)
                              .toUtf8();
  return Run(directory_->filePath(QStringLiteral("move.js")), moveName_, text,
             QDeadlineTimer(kMoveTimeoutMs));
}

std::optional<std::vector<KwinWindows::Stacked>> KwinScripting::StackingOrder(
    QDeadlineTimer deadline) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !Directory()) return std::nullopt;
  if (!reply_) reply_ = std::make_unique<KwinStackingReply>();
  // The bus names go into the script's text: only unique names may.
  static const QRegularExpression kUniqueName(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
  const QString self = QString::fromStdString(reply_->Name());
  const QString owner = KwinOwner(deadline);
  if (!kUniqueName.match(self).hasMatch() || !kUniqueName.match(owner).hasMatch()) {
    return std::nullopt;
  }
  // The counter makes the tokens of this object differ, and the random part keeps them from being
  // foreseen. Digits and a hyphen need no escaping inside the script.
  const QString token = QString::number(++requests_) + QLatin1Char('-') +
                        QString::number(QRandomGenerator::system()->generate64());
  // Must come before Run: the answer arrives on GDBus's thread and may be there before Run
  // returns, and Expect clears any answer already held.
  reply_->Expect(owner.toStdString(), token.toStdString());
  const QByteArray text =
      QString::fromLatin1(kStackingScript)
          .arg(self, QString::fromLatin1(KwinStackingReply::kPath),
               QString::fromLatin1(KwinStackingReply::kInterface), token, stackingName_)
          .toUtf8();
  if (!Run(directory_->filePath(QStringLiteral("stacking.js")), stackingName_, text, deadline)) {
    return std::nullopt;
  }
  const std::optional<QByteArray> answer = reply_->Wait(deadline);
  if (!answer) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(*answer);
  if (!document.isArray()) return std::nullopt;
  std::vector<std::pair<double, KwinWindows::Stacked>> rows;
  const QJsonArray all = document.array();
  rows.reserve(static_cast<std::size_t>(all.size()));
  for (const auto& value : all) {
    const QJsonArray row = value.toArray();
    if (row.size() < 8) continue;
    KwinWindows::Stacked window;
    window.uuid = row[1].toString().toStdString();
    window.pid = static_cast<std::uint32_t>(std::max(0, Rounded(row[2])));
    window.title = row[3].toString().toStdString();
    const int left = Rounded(row[4]);
    const int top = Rounded(row[5]);
    // Width and height are rounded on their own and then added, so the size does not depend on the
    // position: x 10.5 and width 100.5 give 11 and 101, hence right 112, where rounding the sum
    // would give 111.
    window.frame = RECT{left, top, left + Rounded(row[6]), top + Rounded(row[7])};
    rows.emplace_back(row[0].toDouble(), std::move(window));
  }
  // Rows with equal stacking numbers keep the order KWin listed them in. Numbers 2, 0, 1 for
  // windows A, B, C give B, C, A.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<KwinWindows::Stacked> order;
  order.reserve(rows.size());
  for (auto& row : rows) order.push_back(std::move(row.second));
  return order;
}
