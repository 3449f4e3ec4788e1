/*
 * Asks sway about its windows over its IPC socket, with a fresh connection for each question, so
 * no answer is kept between calls. Ask does the exchange; Views flattens the tree into a list,
 * from which View picks by title for Focused and Frame. A failed exchange gives a null document,
 * which callers report as no views, no value or false.
 */
#include "SwayProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QtEndian>

#include "Wait.h"

namespace {

// One request and its answer on a connection of its own; a null document when none came.
QJsonDocument Ask(quint32 type, const QByteArray& payload) {
  QLocalSocket socket;
  socket.connectToServer(qEnvironmentVariable("SWAYSOCK"));
  if (!socket.waitForConnected(DeadlineMs())) return {};
  QByteArray request("i3-ipc");
  quint32 header[2] = {qToLittleEndian(static_cast<quint32>(payload.size())),
                       qToLittleEndian(type)};
  request.append(reinterpret_cast<const char*>(header), sizeof header);
  request.append(payload);
  socket.write(request);
  QByteArray answer;
  constexpr int kHeader = 14;
  // The answer may come in pieces, and its length, at byte 6, can be read only once the 14 header
  // bytes are there. A length of 100 keeps the loop going until 114 bytes have come.
  while (answer.size() < kHeader ||
         answer.size() < kHeader + static_cast<int>(qFromLittleEndian<quint32>(
                                       reinterpret_cast<const uchar*>(answer.constData() + 6)))) {
    // The deadline holds for each wait, not for the whole answer.
    if (!socket.waitForReadyRead(DeadlineMs())) return {};
    answer.append(socket.readAll());
  }
  return QJsonDocument::fromJson(answer.mid(kHeader));
}

void Collect(const QJsonObject& node, std::vector<QJsonObject>* views) {
  // Sway gives a pid to views only; outputs, workspaces and containers are just passed through to
  // their children.
  if (node.contains(QStringLiteral("pid"))) views->push_back(node);
  for (const char* children : {"nodes", "floating_nodes"}) {
    for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
      Collect(child.toObject(), views);
    }
  }
}

}  // namespace

std::vector<QJsonObject> SwayProbe::Views() {
  std::vector<QJsonObject> views;
  const QJsonDocument tree = Ask(4, {});  // get_tree
  if (tree.isObject()) Collect(tree.object(), &views);
  return views;
}

std::optional<QJsonObject> SwayProbe::View(const QString& title) {
  std::optional<QJsonObject> found;
  for (const QJsonObject& view : Views()) {
    if (view.value(QStringLiteral("name")).toString() != title) continue;
    // Two views with the same title give no answer rather than an arbitrary one.
    if (found) return std::nullopt;
    found = view;
  }
  return found;
}

bool SwayProbe::InScratchpad(const QString& title) {
  const QJsonDocument tree = Ask(4, {});  // get_tree
  std::vector<QJsonObject> pending{tree.object()};
  while (!pending.empty()) {
    const QJsonObject node = pending.back();
    pending.pop_back();
    if (node.value(QStringLiteral("name")).toString() == QStringLiteral("__i3_scratch")) {
      std::vector<QJsonObject> views;
      Collect(node, &views);
      for (const QJsonObject& view : views) {
        if (view.value(QStringLiteral("name")).toString() == title) return true;
      }
      return false;
    }
    // The way to the scratchpad follows "nodes" alone; inside it, Collect looks through
    // "floating_nodes" as well.
    for (const QJsonValue child : node.value(QStringLiteral("nodes")).toArray()) {
      pending.push_back(child.toObject());
    }
  }
  return false;
}

bool SwayProbe::Focused(const QString& title) {
  const std::optional<QJsonObject> view = View(title);
  return view && view->value(QStringLiteral("focused")).toBool();
}

bool SwayProbe::Run(const QString& command) {
  const QJsonDocument answer = Ask(0, command.toUtf8());  // run_command
  // Sway answers with one result per command, and only the first is looked at, so a string of
  // several commands is judged by its first.
  return answer.isArray() && !answer.array().isEmpty() &&
         answer.array().first().toObject().value(QStringLiteral("success")).toBool();
}

std::optional<QRect> SwayProbe::Frame(const QString& title) {
  const std::optional<QJsonObject> view = View(title);
  if (!view) return std::nullopt;
  const auto rect = [&](const char* key) {
    const QJsonObject r = view->value(QLatin1String(key)).toObject();
    return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                 r.value(QStringLiteral("width")).toInt(),
                 r.value(QStringLiteral("height")).toInt());
  };
  // A missing rectangle reads as all zeros, a null QRect, which united leaves out. With 100,120
  // 400x300 and a title bar at 100,96 400x24 the frame is 100,96 400x324.
  return rect("rect").united(rect("deco_rect"));
}

bool SwayProbe::Reachable() {
  return Ask(7, {}).isObject();  // get_version
}
